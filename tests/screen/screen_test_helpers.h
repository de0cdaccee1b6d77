// Shared helpers of the screen tests: a patterned canvas, pixel and cell reading.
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

// x and y in pixels; off the screen a pixel reads as unlit and a store is ignored.
inline bool PixelAt(const ScreenCanvas& canvas, int x, int y) {
  if (x < 0 || x >= kScreenWidthPx || y < 0 || y >= kScreenHeightPx) {
    return false;
  }
  const auto bit = static_cast<std::uint8_t>(0x80u >> (x % 8));
  return (canvas.image[RowOffsetBytes(y) + static_cast<std::size_t>(x / 8)] & bit) != 0;
}

inline void SetPixel(ScreenCanvas& canvas, int x, int y, bool lit) {
  if (x < 0 || x >= kScreenWidthPx || y < 0 || y >= kScreenHeightPx) {
    return;
  }
  const auto bit = static_cast<std::uint8_t>(0x80u >> (x % 8));
  std::uint8_t& byte = canvas.image[RowOffsetBytes(y) + static_cast<std::size_t>(x / 8)];
  byte = static_cast<std::uint8_t>(lit ? (byte | bit) : (byte & ~bit));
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
