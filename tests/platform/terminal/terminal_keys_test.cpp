/*
 * Feeds DecodeKey the bytes a terminal might have pending and checks the one press it takes from
 * their front. The call also gets the sequences the terminal describes and a flag that says the
 * input is idle. The result tells whether more bytes are needed, how many bytes to drop, and the
 * key: one byte for a character, 0 and a scan code for other keys, or nothing. The idle flag
 * settles an unfinished sequence, which otherwise waits for the rest.
 */
#include "platform/terminal/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::platform {
namespace {

// Where char is signed, "\xC3" is a negative value; the conversion to std::uint8_t brings it back
// to 0xC3.
std::vector<std::uint8_t> Bytes(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

struct KeyCase {
  std::string sequence;
  // Expected as the second byte of the key, behind a 0 that marks a key without a character.
  std::uint8_t scanCode;
};

// Each sequence is one press, consumed whole, of a key without a character code.
TEST(TerminalKeys, CommonSequencesAreOnePressWithThePcScanCode) {
  // One key has several spellings: Home is ESC [ H, ESC O H, ESC [ 1 ~ and ESC [ 7 ~. A modifier,
  // such as the 5 in ESC [ 1 ; 5 A, leaves the scan code as it is. The numbered forms have gaps,
  // so no single offset fits them: 11 to 15 run from 0x3B to 0x3F, but 17 is 0x40.
  const std::vector<KeyCase> cases = {
      {"\x1b[A", scan::kUp},      {"\x1b[B", scan::kDown},    {"\x1b[C", scan::kRight},
      {"\x1b[D", scan::kLeft},    {"\x1bOA", scan::kUp},      {"\x1bOD", scan::kLeft},
      {"\x1b[H", scan::kHome},    {"\x1b[F", scan::kEnd},     {"\x1bOH", scan::kHome},
      {"\x1bOF", scan::kEnd},     {"\x1b[1~", scan::kHome},   {"\x1b[4~", scan::kEnd},
      {"\x1b[7~", scan::kHome},   {"\x1b[8~", scan::kEnd},    {"\x1b[2~", scan::kInsert},
      {"\x1b[3~", scan::kDelete}, {"\x1b[5~", scan::kPageUp}, {"\x1b[6~", scan::kPageDown},
      {"\x1bOP", 0x3B},           {"\x1bOQ", 0x3C},           {"\x1bOR", 0x3D},
      {"\x1bOS", 0x3E},           {"\x1b[11~", 0x3B},         {"\x1b[15~", 0x3F},
      {"\x1b[17~", 0x40},         {"\x1b[21~", 0x44},         {"\x1b[23~", scan::kF11},
      {"\x1b[24~", scan::kF12},   {"\x1b[[A", 0x3B},          {"\x1b[[E", 0x3F},
      {"\x1b[1;5A", scan::kUp},   {"\x1b[1;2D", scan::kLeft}, {"\x1b[3;5~", scan::kDelete},
      {"\x1b[1;2P", 0x3B},        {"\x1b[15;2~", 0x3F},       {"\x1bO5C", scan::kRight},
  };
  for (const KeyCase& c : cases) {
    const auto pending = Bytes(c.sequence + "z");  // a following key must stay unread
    const KeyDecodeResult result = DecodeKey(pending, {}, false);
    // Leaves out the ESC byte, so that a failure message does not send a live sequence to the
    // terminal.
    SCOPED_TRACE(c.sequence.substr(1));
    EXPECT_FALSE(result.needsMoreBytes);
    EXPECT_EQ(result.consumedBytes, c.sequence.size());
    // The key bytes mean something only within this length, so a wrong length ends the test before
    // they are read.
    ASSERT_EQ(result.key.length, 2);
    EXPECT_EQ(result.key.bytes[0], 0);
    EXPECT_EQ(result.key.bytes[1], c.scanCode);
  }
}

TEST(TerminalKeys, CharactersAreOneByteEach) {
  // Control codes (13, 3, 127) pass through unchanged. 0xC3 could begin a UTF-8 character, but the
  // 'b' behind it cannot continue one, so it stands alone at once instead of waiting.
  for (const std::uint8_t code : {std::uint8_t{'a'}, std::uint8_t{13}, std::uint8_t{3},
                                  std::uint8_t{127}, std::uint8_t{0xC3}}) {
    const std::vector<std::uint8_t> pending = {code, 'b'};
    const KeyDecodeResult result = DecodeKey(pending, {}, false);
    EXPECT_EQ(result.consumedBytes, 1u);
    ASSERT_EQ(result.key.length, 1);
    EXPECT_EQ(result.key.bytes[0], code);
  }
}

TEST(TerminalKeys, EscapeWaitsForMoreThenIsTheEscapeKeyWhenNothingFollows) {
  for (const std::string partial : {"\x1b", "\x1b[", "\x1b[1;", "\x1bO", "\x1b[["}) {
    SCOPED_TRACE(partial.substr(1));
    const auto pending = Bytes(partial);
    EXPECT_TRUE(DecodeKey(pending, {}, false).needsMoreBytes);
    const KeyDecodeResult idle = DecodeKey(pending, {}, true);
    EXPECT_FALSE(idle.needsMoreBytes);
    // Only the ESC is consumed. Of the four bytes ESC [ 1 ; three stay pending for later calls, so
    // nothing typed is lost.
    EXPECT_EQ(idle.consumedBytes, 1u);
    ASSERT_EQ(idle.key.length, 1);
    EXPECT_EQ(idle.key.bytes[0], 27);
  }
}

TEST(TerminalKeys, EscapeBeforeAnOrdinaryCharacterIsTheEscapeKeyAlone) {
  // These are decided without the idle flag, since the second byte already rules out a longer
  // sequence. In ESC ESC the second one stays pending and may begin a sequence of its own.
  for (const std::string sequence : {"\x1b-", "\x1b ", "\x1b\x1b"}) {
    SCOPED_TRACE(sequence.substr(1));
    const auto pending = Bytes(sequence);
    const KeyDecodeResult result = DecodeKey(pending, {}, false);
    EXPECT_EQ(result.consumedBytes, 1u);
    ASSERT_EQ(result.key.length, 1);
    EXPECT_EQ(result.key.bytes[0], 27);
  }
}

TEST(TerminalKeys, AltWithALetterOrDigitIsOnePressWithItsScanCode) {
  // The literals for A, 1, 9 and 0 are split because a hex escape takes in all hex digits that
  // follow it: "\x1bA" would be the single escape 0x1BA. Among the digits, 0 comes after 9, as on
  // the keyboard row: 1 is 0x78, 9 is 0x80 and 0 is 0x81.
  const struct {
    const char* sequence;
    std::uint8_t scanCode;
  } cases[] = {{"\x1bq", 0x10},
               {"\x1bx", 0x2D},
               {"\x1b"
                "A",
                0x1E},
               {"\x1bl", 0x26},
               {"\x1bm", 0x32},
               {"\x1b"
                "1",
                0x78},
               {"\x1b"
                "9",
                0x80},
               {"\x1b"
                "0",
                0x81}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sequence + 1);
    const auto pending = Bytes(c.sequence);
    const KeyDecodeResult result = DecodeKey(pending, {}, false);
    EXPECT_EQ(result.consumedBytes, 2u);
    ASSERT_EQ(result.key.length, 2);
    EXPECT_EQ(result.key.bytes[0], 0);
    EXPECT_EQ(result.key.bytes[1], c.scanCode);
  }
}

TEST(TerminalKeys, AUtf8CharacterIsOnePress) {
  // C3 A9 carries the bits 0x03 and 0x29: 0x03 * 64 + 0x29 = 0xE9, which fits a byte. E2 82 AC is
  // U+20AC and does not, so it becomes '?', yet all three of its bytes are consumed.
  const struct {
    const char* bytes;
    std::uint8_t code;  // Latin-1 where it fits a byte, '?' beyond
  } cases[] = {{"\xC3\xA9", 0xE9}, {"\xE2\x82\xAC", '?'}, {"\xF0\x9F\x98\x80", '?'}};
  for (const auto& c : cases) {
    const std::string character = c.bytes;
    const auto pending = Bytes(character + "b");
    const KeyDecodeResult result = DecodeKey(pending, {}, false);
    EXPECT_EQ(result.consumedBytes, character.size());
    ASSERT_EQ(result.key.length, 1);
    EXPECT_EQ(result.key.bytes[0], c.code);
    // Its first bytes alone wait for the rest, and stand alone once the input is idle.
    const auto partial = Bytes(character.substr(0, 1));
    EXPECT_TRUE(DecodeKey(partial, {}, false).needsMoreBytes);
    EXPECT_EQ(DecodeKey(partial, {}, true).consumedBytes, 1u);
  }
}

// An overlong form (here of NUL), a surrogate, a code past U+10FFFF or a lead byte with a wrong
// follower is no character: its first byte is a key of its own.
TEST(TerminalKeys, MalformedUtf8IsNotOnePress) {
  // Decoded without checks, these would give U+0000, U+D800 and U+110000. In the last one 0x41
  // lies outside 0x80 to 0xBF, the range of a follower.
  for (const std::string bytes : {"\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC3\x41"}) {
    SCOPED_TRACE(::testing::PrintToString(bytes));
    const auto pending = Bytes(bytes);
    const KeyDecodeResult result = DecodeKey(pending, {}, false);
    EXPECT_EQ(result.consumedBytes, 1u);
    ASSERT_EQ(result.key.length, 1);
    EXPECT_EQ(result.key.bytes[0], pending[0]);
  }
}

TEST(TerminalKeys, UnknownCompleteSequenceIsConsumedAsNoKey) {
  // Consuming the whole sequence matters: if only the ESC of ESC [ ? 1 ; 2 c were dropped, the
  // rest would arrive as typed characters. An empty key with needsMoreBytes false tells the caller
  // to drop the bytes and go on.
  for (const std::string sequence : {"\x1b[99~", "\x1b[I", "\x1b[?1;2c", "\x1bOE"}) {
    SCOPED_TRACE(sequence.substr(1));
    const auto pending = Bytes(sequence);
    const KeyDecodeResult result = DecodeKey(pending, {}, false);
    EXPECT_FALSE(result.needsMoreBytes);
    EXPECT_EQ(result.consumedBytes, sequence.size());
    EXPECT_TRUE(result.key.empty());
  }
}

TEST(TerminalKeys, KeypadInApplicationModeGivesItsCharacters) {
  // In these four cases the character is the final byte less 0x40: 'p' (0x70) gives '0' (0x30),
  // 'k' (0x6B) gives '+' (0x2B) and 'M' (0x4D) gives 13. The key has one byte, unlike ESC O A,
  // which gives a scan code.
  const std::vector<std::pair<std::string, std::uint8_t>> cases = {
      {"\x1bOp", '0'}, {"\x1bOy", '9'}, {"\x1bOM", 13}, {"\x1bOk", '+'}};
  for (const auto& [sequence, code] : cases) {
    const auto pending = Bytes(sequence);
    const KeyDecodeResult result = DecodeKey(pending, {}, false);
    EXPECT_EQ(result.consumedBytes, sequence.size());
    ASSERT_EQ(result.key.length, 1);
    EXPECT_EQ(result.key.bytes[0], code);
  }
}

// A terminal's own description may name forms the common decoding does not know.
TEST(TerminalKeys, TerminalDescribedSequencesComeFirstAndWaitForTheirWholeLength) {
  const std::vector<KeySequence> described = {{"\x1b[Xq", scan::kF12}, {"\x1bOw", scan::kEnd}};
  const auto full = Bytes("\x1b[Xq");
  const KeyDecodeResult result = DecodeKey(full, described, false);
  EXPECT_EQ(result.consumedBytes, 4u);
  EXPECT_EQ(result.key.bytes[1], scan::kF12);

  const auto overridden = Bytes("\x1bOw");  // the keypad 7 otherwise
  EXPECT_EQ(DecodeKey(overridden, described, false).key.bytes[1], scan::kEnd);

  const auto start = Bytes("\x1b[X");
  EXPECT_TRUE(DecodeKey(start, described, false).needsMoreBytes);
}

}  // namespace
}  // namespace zarn::platform
