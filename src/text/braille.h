// The Unicode braille patterns (U+2800 to U+28FF): 2 x 4 dots in one character cell, the
// finest picture a text terminal shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zarn {

inline constexpr std::size_t kBrailleDotColumns = 2;
inline constexpr std::size_t kBrailleDotRows = 4;

// The bit of each dot, by dot row (0..3) and dot column (0..1), in the Unicode numbering
// 1 2 3 7 down the left column and 4 5 6 8 down the right.
inline constexpr std::uint8_t kBrailleDotBit[kBrailleDotRows][kBrailleDotColumns] = {
    {0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

inline constexpr std::uint32_t kBrailleFirst = 0x2800;  // the pattern without dots

// Appends the UTF-8 bytes (always three) of the pattern whose dots are set in dots.
void AppendBraille(std::string& out, std::uint8_t dots);

}  // namespace zarn
