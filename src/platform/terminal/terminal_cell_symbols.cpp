#include "platform/terminal/terminal_cell_symbols.h"

#include <cstdint>
#include <string_view>

#include "text/braille.h"

namespace zarn::platform {

namespace {

// Index bits: 1 top-left, 2 top-right, 4 bottom-left, 8 bottom-right.
constexpr std::string_view kQuadrantCharacters = " `'\",[/F.\\]7_LJ#";

bool AnyLit(const Glyph& rows, int firstRow, int rowCount, std::uint8_t columnMask) {
  for (int k = firstRow; k < firstRow + rowCount; ++k) {
    if ((rows[static_cast<std::size_t>(k)] & columnMask) != 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::string CellSymbol(const Glyph& rows, CellSymbolSet set) {
  switch (set) {
    case CellSymbolSet::Braille: {
      std::uint8_t dots = 0;
      for (int dotRow = 0; dotRow < 4; ++dotRow) {
        if (AnyLit(rows, 2 * dotRow, 2, 0xF0)) {
          dots |= kBrailleDotBit[dotRow][0];
        }
        if (AnyLit(rows, 2 * dotRow, 2, 0x0F)) {
          dots |= kBrailleDotBit[dotRow][1];
        }
      }
      std::string bytes;
      AppendBraille(bytes, dots);
      return bytes;
    }
    case CellSymbolSet::Ascii: {
      std::size_t quadrants = 0;
      quadrants |= AnyLit(rows, 0, 4, 0xF0) ? 1 : 0;
      quadrants |= AnyLit(rows, 0, 4, 0x0F) ? 2 : 0;
      quadrants |= AnyLit(rows, 4, 4, 0xF0) ? 4 : 0;
      quadrants |= AnyLit(rows, 4, 4, 0x0F) ? 8 : 0;
      return std::string(1, kQuadrantCharacters[quadrants]);
    }
  }
  return " ";
}

}  // namespace zarn::platform
