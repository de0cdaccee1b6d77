// Reading UTF-8, for every place that meets bytes from outside: names shown on a terminal and
// the characters a terminal sends for key presses; and writing the characters drawn there.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace zarn {

enum class Utf8Status : std::uint8_t {
  Character,   // length bytes make one character
  Incomplete,  // a good start that the bytes end inside
  NotUtf8,     // the first byte starts no character: a stray continuation byte, a lead byte
               // with a wrong follower, or an overlong form, a surrogate or a code past U+10FFFF
};

struct Utf8Character {
  Utf8Status status = Utf8Status::NotUtf8;
  std::size_t length = 0;       // the bytes taken, for a Character
  std::uint32_t codePoint = 0;  // for a Character
};

// The character at the start of bytes (which must not be empty); an ASCII byte is a character
// of one byte.
Utf8Character DecodeUtf8(std::span<const std::uint8_t> bytes);

// The three UTF-8 bytes of a character from U+0800 to U+FFFF (the braille patterns, the block
// elements).
std::array<char, 3> Utf8ThreeBytes(std::uint32_t codePoint);
void AppendUtf8ThreeBytes(std::string& out, std::uint32_t codePoint);

}  // namespace zarn
