#include "render/cell_symbols.h"

#include <cstdint>
#include <string_view>

#include "text/braille.h"
#include "text/utf8.h"

namespace zarn {

namespace {

// Index bits: 1 top-left, 2 top-right, 4 bottom-left, 8 bottom-right.
constexpr std::string_view kQuadrantCharacters = " `'\",[/F.\\]7_LJ#";

constexpr std::uint32_t kUpperHalf = 0x2580;
constexpr std::uint32_t kLowerHalf = 0x2584;
constexpr std::uint32_t kFullBlock = 0x2588;
constexpr std::uint32_t kLeftHalf = 0x258C;
constexpr std::uint32_t kRightHalf = 0x2590;
constexpr std::uint32_t kMediumShade = 0x2592;

// The quadrants as the Linux console's fonts can show them: a lone quadrant as the half it
// lies in, two on a diagonal as a shade, three or four as the full block. Zero: blank.
constexpr std::uint32_t kQuadrantBlocks[16] = {0,          kUpperHalf,   kUpperHalf,   kUpperHalf,
                                               kLowerHalf, kLeftHalf,    kMediumShade, kFullBlock,
                                               kLowerHalf, kMediumShade, kRightHalf,   kFullBlock,
                                               kLowerHalf, kFullBlock,   kFullBlock,   kFullBlock};

bool AnyLit(const Glyph& rows, int firstRow, int rowCount, std::uint8_t columnMask) {
  for (int k = firstRow; k < firstRow + rowCount; ++k) {
    if ((rows[static_cast<std::size_t>(k)] & columnMask) != 0) {
      return true;
    }
  }
  return false;
}

// Index bits as in kQuadrantCharacters.
std::size_t Quadrants(const Glyph& rows) {
  std::size_t quadrants = 0;
  quadrants |= AnyLit(rows, 0, 4, 0xF0) ? 1 : 0;
  quadrants |= AnyLit(rows, 0, 4, 0x0F) ? 2 : 0;
  quadrants |= AnyLit(rows, 4, 4, 0xF0) ? 4 : 0;
  quadrants |= AnyLit(rows, 4, 4, 0x0F) ? 8 : 0;
  return quadrants;
}

}  // namespace

CellChar CellSymbol(const Glyph& rows, CellSymbolSet set) {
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
      return CellChar{Utf8ThreeBytes(kBrailleFirst + dots), 3};
    }
    case CellSymbolSet::Blocks: {
      const std::uint32_t block = kQuadrantBlocks[Quadrants(rows)];
      return block == 0 ? OneByteCell(' ') : CellChar{Utf8ThreeBytes(block), 3};
    }
    case CellSymbolSet::Ascii: return OneByteCell(kQuadrantCharacters[Quadrants(rows)]);
  }
  return OneByteCell(' ');
}

}  // namespace zarn
