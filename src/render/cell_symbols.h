// The character that stands for an 8 x 8 cell of pixels that is no glyph of the character set:
// one Unicode braille pattern (2 x 4 dots); at the Linux console, whose fonts have no braille,
// one of the block elements they do have (half blocks, a full block, a shade for a diagonal);
// or, where the terminal has no UTF-8, one of sixteen ASCII characters (2 x 2 quadrants). A dot
// or quadrant shows when any of its pixels is lit, so one-pixel lines survive the reduction.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "screen/glyphs.h"

namespace zarn {

enum class CellSymbolSet { Braille, Blocks, Ascii };

// One cell's character as UTF-8, held in place: a frame has 2,000 of them, made and compared on
// every draw. One byte for a character of the set or an ASCII symbol, three for a braille pattern
// or a block element.
struct CellChar {
  std::array<char, 3> bytes{};
  std::uint8_t size = 0;

  std::string_view Text() const { return std::string_view(bytes.data(), size); }
  // Compared as one word, the unused bytes being zero.
  friend bool operator==(const CellChar& a, const CellChar& b) {
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    std::memcpy(&first, &a, sizeof first);
    std::memcpy(&second, &b, sizeof second);
    return first == second;
  }
};
static_assert(sizeof(CellChar) == sizeof(std::uint32_t) &&
              std::has_unique_object_representations_v<CellChar>);

constexpr CellChar OneByteCell(char byte) {
  return CellChar{{byte, 0, 0}, 1};
}

// The character for rows (top row first, bit 7 leftmost).
CellChar CellSymbol(const Glyph& rows, CellSymbolSet set);

}  // namespace zarn
