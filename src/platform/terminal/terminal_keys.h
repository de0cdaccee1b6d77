// Turning the bytes a terminal sends for key presses back into PC key presses: a character code
// for a key that has one, the byte 0 and the key's scan code for one that has none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "screen/console_port.h"

namespace zarn::platform {

// PC keyboard scan codes of the keys without a character code that a terminal can send.
namespace scan {
inline constexpr std::uint8_t kF1 = 0x3B;  // F1..F10 are 3Bh..44h in order
inline constexpr std::uint8_t kF11 = 0x85;
inline constexpr std::uint8_t kF12 = 0x86;
inline constexpr std::uint8_t kHome = 0x47;
inline constexpr std::uint8_t kUp = 0x48;
inline constexpr std::uint8_t kPageUp = 0x49;
inline constexpr std::uint8_t kLeft = 0x4B;
inline constexpr std::uint8_t kRight = 0x4D;
inline constexpr std::uint8_t kEnd = 0x4F;
inline constexpr std::uint8_t kDown = 0x50;
inline constexpr std::uint8_t kPageDown = 0x51;
inline constexpr std::uint8_t kInsert = 0x52;
inline constexpr std::uint8_t kDelete = 0x53;
}  // namespace scan

inline constexpr std::uint8_t kEscapeByte = 0x1B;

// A sequence the terminal's own description names for a key (from terminfo), tried before the
// common forms.
struct KeySequence {
  std::string bytes;
  std::uint8_t scanCode = 0;
};

struct KeyDecodeResult {
  KeyText key;                    // empty when the bytes were a sequence of no key we report
  std::size_t consumedBytes = 0;  // 0 together with needsMoreBytes
  bool needsMoreBytes = false;    // the bytes may be the start of a longer sequence
};

// Decodes the first key press of pending (which must not be empty). inputIdle says that no
// further byte came within the escape time, so an unfinished sequence is taken as the Escape
// key followed by ordinary characters.
KeyDecodeResult DecodeKey(std::span<const std::uint8_t> pending,
                          const std::vector<KeySequence>& terminalSequences, bool inputIdle);

}  // namespace zarn::platform
