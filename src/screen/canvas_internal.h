// The canvas's own steps, shared by the screen model's sources and open to its tests; the rest
// of the program draws through canvas.h and screen.h.
#pragma once

#include <cstdint>

#include "screen/canvas.h"

namespace zarn {

// Replaces the whole cell at the cursor with the glyph of code; the cursor does not move.
void DrawCharacter(ScreenCanvas& canvas, std::uint8_t code);

// Column 1; one row down, or a scroll of the text region on rows 24 and 25.
void LineEnd(ScreenCanvas& canvas);
void ScrollTextRegion(ScreenCanvas& canvas);

}  // namespace zarn
