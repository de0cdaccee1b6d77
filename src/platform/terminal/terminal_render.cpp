/*
 * Turns the canvas into terminal cells and works out the bytes that bring a terminal from one
 * frame to the next. RenderCells cuts the bitmap into cells, each a string because a symbol may
 * take several bytes. FrameUpdate compares two such frames and emits, for a changed row, one
 * cursor move and one run of cells.
 */
#include "platform/terminal/terminal_render.h"

#include <algorithm>
#include <cstddef>

#include "screen/glyphs.h"

namespace zarn::platform {

namespace {

Glyph CellRows(const ScreenCanvas& canvas, int row0, int column0) {
  Glyph rows{};
  for (int k = 0; k < kCellSizePx; ++k) {
    // An image byte holds eight pixels, so column0 is already a byte offset, while row0 must be
    // scaled to pixel rows.
    rows[static_cast<std::size_t>(k)] =
        canvas.image[RowOffsetBytes(kCellSizePx * row0 + k) + static_cast<std::size_t>(column0)];
  }
  return rows;
}

}  // namespace

CellFrame RenderCells(const ScreenCanvas& canvas, int terminalColumns, int terminalRows,
                      CellSymbolSet set) {
  CellFrame frame;
  // A smaller window crops the canvas at the right and bottom.
  frame.columns = std::clamp(terminalColumns, 0, kTextColumns);
  frame.rows = std::clamp(terminalRows, 0, kTextRows);
  frame.cells.reserve(static_cast<std::size_t>(frame.columns * frame.rows));
  for (int row0 = 0; row0 < frame.rows; ++row0) {
    for (int column0 = 0; column0 < frame.columns; ++column0) {
      const Glyph rows = CellRows(canvas, row0, column0);
      const std::optional<std::uint8_t> code = CodeForGlyph(rows);
      frame.cells.push_back(code ? std::string(1, static_cast<char>(*code))
                                 : CellSymbol(rows, set));
    }
  }
  return frame;
}

std::string FrameUpdate(const CellFrame& previous, const CellFrame& next,
                        const std::vector<std::string>& cursorMoves) {
  // Frames of different sizes share no cell positions, so every row is then rewritten whole.
  const bool comparable = previous.columns == next.columns && previous.rows == next.rows;
  std::string bytes;
  for (int row0 = 0; row0 < next.rows; ++row0) {
    const std::size_t rowStart = static_cast<std::size_t>(row0 * next.columns);
    int first = 0;
    int last = next.columns - 1;
    // Trims equal cells from both ends: abcd becoming axbd leaves first 1 and last 2.
    if (comparable) {
      while (first <= last && previous.cells[rowStart + static_cast<std::size_t>(first)] ==
                                  next.cells[rowStart + static_cast<std::size_t>(first)]) {
        ++first;
      }
      while (last >= first && previous.cells[rowStart + static_cast<std::size_t>(last)] ==
                                  next.cells[rowStart + static_cast<std::size_t>(last)]) {
        --last;
      }
    }
    if (first > last) {
      continue;
    }
    // The moves cover the full text grid, so the stride is kTextColumns even for a narrower frame.
    bytes += cursorMoves[static_cast<std::size_t>(row0 * kTextColumns + first)];
    for (int column0 = first; column0 <= last; ++column0) {
      bytes += next.cells[rowStart + static_cast<std::size_t>(column0)];
    }
  }
  return bytes;
}

}  // namespace zarn::platform
