#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/braille.h"

namespace zarn {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// Each edge of the encoding: the first and last code of each length, the surrogates, the last
// code point and the lead bytes that can only start overlong forms.
TEST(Utf8, DecodesWhereEachFormBeginsAndEnds) {
  constexpr auto kNot = Utf8Status::NotUtf8;
  constexpr auto kCut = Utf8Status::Incomplete;
  constexpr auto kChar = Utf8Status::Character;
  const struct {
    const char* bytes;
    Utf8Status status;
    std::size_t length;
    std::uint32_t codePoint;
  } cases[] = {
      {"\x7F", kChar, 1, 0x7F},
      {"\x80", kNot, 0, 0},
      {"\xC1\xBF", kNot, 0, 0},  // overlong 7F
      {"\xC2\x80", kChar, 2, 0x80},
      {"\xDF\xBF", kChar, 2, 0x7FF},
      {"\xE0\x9F\xBF", kNot, 0, 0},  // overlong 7FF
      {"\xE0\xA0\x80", kChar, 3, 0x800},
      {"\xED\x9F\xBF", kChar, 3, 0xD7FF},
      {"\xED\xA0\x80", kNot, 0, 0},  // surrogates
      {"\xED\xBF\xBF", kNot, 0, 0},
      {"\xEE\x80\x80", kChar, 3, 0xE000},
      {"\xF0\x8F\xBF\xBF", kNot, 0, 0},  // overlong FFFF
      {"\xF0\x90\x80\x80", kChar, 4, 0x10000},
      {"\xF4\x8F\xBF\xBF", kChar, 4, 0x10FFFF},
      {"\xF4\x90\x80\x80", kNot, 0, 0},
      {"\xF5\x80\x80\x80", kNot, 0, 0},
      {"\xE2\x82", kCut, 0, 0},
      {"\xF0\x9F\x98", kCut, 0, 0},
      {"\xE2\x41\x41", kNot, 0, 0},  // a follower that is no continuation byte
      {"\xC3\xA9rest", kChar, 2, 0xE9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
    const auto bytes = Bytes(c.bytes);
    const Utf8Character character = DecodeUtf8(bytes);
    EXPECT_EQ(character.status, c.status);
    EXPECT_EQ(character.length, c.length);
    EXPECT_EQ(character.codePoint, c.codePoint);
  }
}

TEST(Braille, PatternsAreThreeUtf8Bytes) {
  std::string out;
  AppendBraille(out, 0x00);
  AppendBraille(out, 0x81);
  AppendBraille(out, 0xFF);
  EXPECT_EQ(out, "\xE2\xA0\x80\xE2\xA2\x81\xE2\xA3\xBF");
}

}  // namespace
}  // namespace zarn
