// Shared helpers of the screen tests: a patterned canvas and cell reading.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "errors/error.h"
#include "screen/canvas.h"
#include "screen/glyphs.h"

namespace zarn::screen_test {

// A graphics canvas whose every image byte holds a reproducible, irregular value.
inline ScreenCanvas PatternedCanvas(std::uint32_t seed = 12345) {
  ScreenCanvas canvas;
  SelectGraphicsMode(canvas);
  std::uint32_t state = seed;
  for (auto& byte : canvas.image) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  return canvas;
}

inline Glyph CellRows(const ScreenCanvas& canvas, int row, int column) {
  Glyph rows{};
  for (int k = 0; k < 8; ++k) {
    rows[static_cast<std::size_t>(k)] =
        canvas.image[RowOffsetBytes(8 * (row - 1) + k) + static_cast<std::size_t>(column - 1)];
  }
  return rows;
}

// The character shown in a cell: the space for an empty cell, nothing for a non-glyph.
inline std::optional<std::uint8_t> CellCode(const ScreenCanvas& canvas, int row, int column) {
  return CodeForGlyph(CellRows(canvas, row, column));
}

}  // namespace zarn::screen_test
