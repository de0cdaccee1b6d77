#include "platform/terminal/terminal_cell_symbols.h"

#include <cstdint>
#include <string_view>

namespace zarn::platform {

namespace {

constexpr std::uint32_t kBrailleBlank = 0x2800;

// Bit of each braille dot, by dot row (0..3) and dot column (0..1), in the Unicode numbering
// 1 2 3 7 down the left column and 4 5 6 8 down the right.
constexpr std::uint8_t kBrailleDotBit[4][2] = {
    {0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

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

std::string Utf8(std::uint32_t codePoint) {
  std::string bytes;
  bytes += static_cast<char>(0xE0 | (codePoint >> 12));
  bytes += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
  bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
  return bytes;
}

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

std::string CellSymbol(const Glyph& rows, CellSymbolSet set) {
  switch (set) {
    case CellSymbolSet::Braille: {
      std::uint32_t dots = 0;
      for (int dotRow = 0; dotRow < 4; ++dotRow) {
        if (AnyLit(rows, 2 * dotRow, 2, 0xF0)) {
          dots |= kBrailleDotBit[dotRow][0];
        }
        if (AnyLit(rows, 2 * dotRow, 2, 0x0F)) {
          dots |= kBrailleDotBit[dotRow][1];
        }
      }
      return Utf8(kBrailleBlank + dots);
    }
    case CellSymbolSet::Blocks: {
      const std::uint32_t block = kQuadrantBlocks[Quadrants(rows)];
      return block == 0 ? std::string(" ") : Utf8(block);
    }
    case CellSymbolSet::Ascii:
      return std::string(1, kQuadrantCharacters[Quadrants(rows)]);
  }
  return " ";
}

}  // namespace zarn::platform
