// The character that stands for an 8 x 8 cell of pixels that is no glyph of the character set:
// one Unicode braille pattern (2 x 4 dots); at the Linux console, whose fonts have no braille,
// one of the block elements they do have (half blocks, a full block, a shade for a diagonal);
// or, where the terminal has no UTF-8, one of sixteen ASCII characters (2 x 2 quadrants). A dot
// or quadrant shows when any of its pixels is lit, so one-pixel lines survive the reduction.
#pragma once

#include <string>

#include "screen/glyphs.h"

namespace zarn {

enum class CellSymbolSet { Braille, Blocks, Ascii };

// The UTF-8 bytes of the character for rows (top row first, bit 7 leftmost).
std::string CellSymbol(const Glyph& rows, CellSymbolSet set);

}  // namespace zarn
