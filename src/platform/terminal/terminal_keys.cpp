#include "platform/terminal/terminal_keys.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>

#include "text/utf8.h"

namespace zarn::platform {

namespace {

KeyText CharacterKey(std::uint8_t code) {
  KeyText key;
  key.bytes = {code, 0};
  key.length = 1;
  return key;
}

KeyText ScanKey(std::uint8_t scanCode) {
  KeyText key;
  key.bytes = {0, scanCode};
  key.length = 2;
  return key;
}

KeyDecodeResult Decoded(KeyText key, std::size_t consumed) {
  return KeyDecodeResult{key, consumed, false};
}

KeyDecodeResult NeedMore() {
  return KeyDecodeResult{KeyText{}, 0, true};
}

// An Escape that does not start a sequence we know is the Escape key itself; what follows it
// arrives as keys of its own.
KeyDecodeResult LoneEscape() {
  return Decoded(CharacterKey(kEscapeByte), 1);
}

// Alt with a letter or a digit arrives as Escape and the character; a PC keyboard reports it as
// 0 and the key's scan code.
std::optional<std::uint8_t> AltScanCode(std::uint8_t character) {
  static constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr std::uint8_t kRowStarts[] = {0x10, 0x1E, 0x2C};
  const auto lower =
      static_cast<char>(character >= 'A' && character <= 'Z' ? character + 32 : character);
  for (std::size_t row = 0; row < std::size(kRows); ++row) {
    if (const std::size_t at = kRows[row].find(lower); at != std::string_view::npos) {
      return static_cast<std::uint8_t>(kRowStarts[row] + at);
    }
  }
  if (character >= '1' && character <= '9') {
    return static_cast<std::uint8_t>(0x78 + (character - '1'));
  }
  if (character == '0') {
    return std::uint8_t{0x81};
  }
  return std::nullopt;
}

// A character of several bytes is one key press. It reports its code where that fits a byte
// (Latin-1) and '?' otherwise. A byte that leads no complete character is a key of its own.
KeyDecodeResult DecodeCharacter(std::span<const std::uint8_t> pending, bool inputIdle) {
  const Utf8Character character = DecodeUtf8(pending);
  switch (character.status) {
    case Utf8Status::Character: {
      const std::uint32_t codePoint = character.codePoint;
      const auto code = static_cast<std::uint8_t>(codePoint < 0x100 ? codePoint : '?');
      return Decoded(CharacterKey(code), character.length);
    }
    case Utf8Status::Incomplete:
      return inputIdle ? Decoded(CharacterKey(pending[0]), 1) : NeedMore();
    case Utf8Status::NotUtf8: return Decoded(CharacterKey(pending[0]), 1);
  }
  return Decoded(CharacterKey(pending[0]), 1);
}

bool StartsWith(std::span<const std::uint8_t> pending, const std::string& sequence) {
  return pending.size() >= sequence.size() &&
         std::equal(sequence.begin(), sequence.end(), pending.begin(),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

bool IsPrefixOf(std::span<const std::uint8_t> pending, const std::string& sequence) {
  return pending.size() < sequence.size() &&
         std::equal(pending.begin(), pending.end(), sequence.begin(),
                    [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
}

// The key of a final byte that means the same after CSI and SS3 (the cursor block, Home, End,
// F1 to F4), whatever modifiers the parameters add.
std::optional<std::uint8_t> ScanCodeOfFinal(std::uint8_t final) {
  switch (final) {
    case 'A': return scan::kUp;
    case 'B': return scan::kDown;
    case 'C': return scan::kRight;
    case 'D': return scan::kLeft;
    case 'H': return scan::kHome;
    case 'F': return scan::kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return static_cast<std::uint8_t>(scan::kF1 + (final - 'P'));
    default: return std::nullopt;
  }
}

// CSI n ~ in its VT220 / xterm / rxvt numbering.
std::optional<std::uint8_t> ScanCodeOfTildeNumber(int number) {
  switch (number) {
    case 1:
    case 7: return scan::kHome;
    case 2: return scan::kInsert;
    case 3: return scan::kDelete;
    case 4:
    case 8: return scan::kEnd;
    case 5: return scan::kPageUp;
    case 6: return scan::kPageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return static_cast<std::uint8_t>(scan::kF1 + (number - 11));
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return static_cast<std::uint8_t>(scan::kF1 + 5 + (number - 17));
    case 23: return scan::kF11;
    case 24: return scan::kF12;
    default: return std::nullopt;
  }
}

KeyDecodeResult KnownOrIgnored(std::optional<std::uint8_t> scanCode, std::size_t consumed) {
  return Decoded(scanCode ? ScanKey(*scanCode) : KeyText{}, consumed);
}

// ESC [ parameters intermediates final.
KeyDecodeResult DecodeControlSequence(std::span<const std::uint8_t> pending, bool inputIdle) {
  std::size_t at = 2;
  // The Linux console sends F1 to F5 as ESC [ [ A to ESC [ [ E.
  if (at < pending.size() && pending[at] == '[') {
    if (at + 1 >= pending.size()) {
      return inputIdle ? LoneEscape() : NeedMore();
    }
    const std::uint8_t letter = pending[at + 1];
    if (letter >= 'A' && letter <= 'E') {
      return Decoded(ScanKey(static_cast<std::uint8_t>(scan::kF1 + (letter - 'A'))), at + 2);
    }
    return LoneEscape();
  }
  int firstNumber = 0;
  bool inFirstNumber = true;
  for (; at < pending.size() && pending[at] >= 0x30 && pending[at] <= 0x3F; ++at) {
    const std::uint8_t byte = pending[at];
    if (inFirstNumber && byte >= '0' && byte <= '9') {
      firstNumber = std::min(firstNumber * 10 + (byte - '0'), 1000);
    } else {
      inFirstNumber = false;
    }
  }
  for (; at < pending.size() && pending[at] >= 0x20 && pending[at] <= 0x2F; ++at) {
  }
  if (at >= pending.size()) {
    return inputIdle ? LoneEscape() : NeedMore();
  }
  const std::uint8_t final = pending[at];
  if (final < 0x40 || final > 0x7E) {
    return LoneEscape();
  }
  const std::size_t consumed = at + 1;
  if (final == '~') {
    return KnownOrIgnored(ScanCodeOfTildeNumber(firstNumber), consumed);
  }
  if (final == 'Z') {
    return Decoded(ScanKey(0x0F), consumed);  // Shift-Tab
  }
  return KnownOrIgnored(ScanCodeOfFinal(final), consumed);
}

// ESC O [modifier digits] final: the cursor keys and F1 to F4 in application mode, and the
// keypad in application keypad mode, whose keys have character codes.
KeyDecodeResult DecodeSingleShift(std::span<const std::uint8_t> pending, bool inputIdle) {
  std::size_t at = 2;
  for (; at < pending.size() && pending[at] >= '0' && pending[at] <= '9'; ++at) {
  }
  if (at >= pending.size()) {
    return inputIdle ? LoneEscape() : NeedMore();
  }
  const std::uint8_t final = pending[at];
  const std::size_t consumed = at + 1;
  if (final == 'M') {
    return Decoded(CharacterKey('\r'), consumed);
  }
  if (final == 'X') {
    return Decoded(CharacterKey('='), consumed);
  }
  if (final >= 'j' && final <= 'y') {
    constexpr std::string_view kKeypad = "*+,-./0123456789";
    return Decoded(CharacterKey(static_cast<std::uint8_t>(kKeypad[final - 'j'])), consumed);
  }
  if (final < 0x40 || final > 0x7E) {
    return LoneEscape();
  }
  return KnownOrIgnored(ScanCodeOfFinal(final), consumed);
}

}  // namespace

KeyDecodeResult DecodeKey(std::span<const std::uint8_t> pending,
                          const std::vector<KeySequence>& terminalSequences, bool inputIdle) {
  if (pending.empty()) {
    return NeedMore();
  }
  if (pending[0] != kEscapeByte) {
    return DecodeCharacter(pending, inputIdle);
  }
  const KeySequence* longest = nullptr;
  bool longerMayFollow = false;
  for (const KeySequence& sequence : terminalSequences) {
    if (sequence.bytes.size() < 2) {
      continue;
    }
    if (StartsWith(pending, sequence.bytes)) {
      if (longest == nullptr || sequence.bytes.size() > longest->bytes.size()) {
        longest = &sequence;
      }
    } else if (IsPrefixOf(pending, sequence.bytes)) {
      longerMayFollow = true;
    }
  }
  if (longerMayFollow && !inputIdle) {
    return NeedMore();
  }
  if (longest != nullptr) {
    return Decoded(ScanKey(longest->scanCode), longest->bytes.size());
  }
  if (pending.size() == 1) {
    return inputIdle ? LoneEscape() : NeedMore();
  }
  switch (pending[1]) {
    case '[': return DecodeControlSequence(pending, inputIdle);
    case 'O': return DecodeSingleShift(pending, inputIdle);
    default:
      if (const auto altKey = AltScanCode(pending[1])) {
        return Decoded(ScanKey(*altKey), 2);
      }
      return LoneEscape();
  }
}

}  // namespace zarn::platform
