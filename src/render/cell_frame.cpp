#include "render/cell_frame.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "screen/glyphs.h"

namespace zarn {

namespace {

// Where each of the eight pixel rows of a text row starts in the image.
std::array<std::size_t, kCellSizePx> PixelRowStarts(int row0) {
  std::array<std::size_t, kCellSizePx> starts{};
  for (int k = 0; k < kCellSizePx; ++k) {
    starts[static_cast<std::size_t>(k)] = RowOffsetBytes(kCellSizePx * row0 + k);
  }
  return starts;
}

Glyph CellRows(const ScreenCanvas& canvas, const std::array<std::size_t, kCellSizePx>& starts,
               int column0) {
  Glyph rows{};
  for (std::size_t k = 0; k < rows.size(); ++k) {
    rows[k] = canvas.image[starts[k] + static_cast<std::size_t>(column0)];
  }
  return rows;
}

// Eight bytes at a time: every frame looks at every row.
bool IsBlankRow(const ScreenCanvas& canvas, int row0) {
  static_assert(kBytesPerPixelRow % sizeof(std::uint64_t) == 0);
  std::uint64_t lit = 0;
  for (int k = 0; k < kCellSizePx; ++k) {
    const std::uint8_t* const start = canvas.image.data() + RowOffsetBytes(kCellSizePx * row0 + k);
    for (std::size_t at = 0; at < kBytesPerPixelRow; at += sizeof(std::uint64_t)) {
      std::uint64_t word = 0;
      std::memcpy(&word, start + at, sizeof word);
      lit |= word;
    }
  }
  return lit == 0;
}

// Whether the eight cells from column0 on hold no pixel; a row's bytes divide into such groups.
constexpr int kGroupCells = sizeof(std::uint64_t);
static_assert(kBytesPerPixelRow % kGroupCells == 0);

bool IsBlankGroup(const ScreenCanvas& canvas, const std::array<std::size_t, kCellSizePx>& starts,
                  int column0) {
  std::uint64_t lit = 0;
  for (const std::size_t start : starts) {
    std::uint64_t word = 0;
    std::memcpy(&word, canvas.image.data() + start + static_cast<std::size_t>(column0),
                sizeof word);
    lit |= word;
  }
  return lit == 0;
}

CellChar CellText(const Glyph& rows, CellSymbolSet set) {
  const std::optional<std::uint8_t> code = CodeForGlyph(rows);
  return code ? OneByteCell(static_cast<char>(*code)) : CellSymbol(rows, set);
}

void AppendCell(std::string& bytes, const CellChar& cell) {
  bytes.append(cell.bytes.data(), cell.size);
}

constexpr CellChar kBlankCell = OneByteCell(' ');

}  // namespace

const std::string& CursorMoveTo(CursorMoves& moves, int row, int column) {
  if (moves.builtAt.empty()) {
    moves.builtAt.resize(static_cast<std::size_t>(kTextRows * kTextColumns));
  }
  std::uint16_t& at =
      moves.builtAt[static_cast<std::size_t>((row - 1) * kTextColumns + column - 1)];
  if (at == 0) {
    moves.built.push_back(moves.build(row, column));
    at = static_cast<std::uint16_t>(moves.built.size());
  }
  return moves.built[at - 1u];
}

CellFrame RenderCells(const ScreenCanvas& canvas, int terminalColumns, int terminalRows,
                      CellSymbolSet set) {
  CellFrame frame;
  frame.columns = std::clamp(terminalColumns, 0, kTextColumns);
  frame.rows = std::clamp(terminalRows, 0, kTextRows);
  frame.cells.reserve(static_cast<std::size_t>(frame.columns * frame.rows));
  // Most of a frame is unlit: such a cell is looked up once.
  const CellChar unlit = CellText(Glyph{}, set);
  for (int row0 = 0; row0 < frame.rows; ++row0) {
    if (IsBlankRow(canvas, row0)) {
      frame.cells.insert(frame.cells.end(), static_cast<std::size_t>(frame.columns), unlit);
      continue;
    }
    const std::array<std::size_t, kCellSizePx> starts = PixelRowStarts(row0);
    for (int column0 = 0; column0 < frame.columns; ++column0) {
      const Glyph rows = CellRows(canvas, starts, column0);
      frame.cells.push_back(rows == Glyph{} ? unlit : CellText(rows, set));
    }
  }
  return frame;
}

namespace {

// The bytes for the rows of next that differ from what the terminal shows, where shownCell(i)
// is what it shows at cell i of a frame of next's size, or null when that is not known (every
// cell is then drawn).
template <typename ShownCell>
std::string UpdateBytes(const CellFrame& next, CursorMoves& cursorMoves, ShownCell shownCell) {
  const auto same = [&](std::size_t i) {
    const CellChar* shown = shownCell(i);
    return shown != nullptr && *shown == next.cells[i];
  };
  std::string bytes;
  for (int row0 = 0; row0 < next.rows; ++row0) {
    const std::size_t rowStart = static_cast<std::size_t>(row0 * next.columns);
    int first = 0;
    int last = next.columns - 1;
    while (first <= last && same(rowStart + static_cast<std::size_t>(first))) {
      ++first;
    }
    while (last >= first && same(rowStart + static_cast<std::size_t>(last))) {
      --last;
    }
    if (first > last) {
      continue;
    }
    bytes += CursorMoveTo(cursorMoves, row0 + 1, first + 1);
    for (int column0 = first; column0 <= last; ++column0) {
      AppendCell(bytes, next.cells[rowStart + static_cast<std::size_t>(column0)]);
    }
  }
  return bytes;
}

}  // namespace

std::string FrameUpdate(const CellFrame& previous, const CellFrame& next,
                        CursorMoves& cursorMoves) {
  const bool comparable = previous.columns == next.columns && previous.rows == next.rows;
  return UpdateBytes(next, cursorMoves,
                     [&](std::size_t i) { return comparable ? &previous.cells[i] : nullptr; });
}

std::string RedrawBytes(CellFrame& shown, CellFrame next, std::string_view clearScreen,
                        CursorMoves& cursorMoves) {
  std::string bytes;
  if (shown.cells.empty() || shown.columns != next.columns || shown.rows != next.rows) {
    // Cleared: every cell shows a blank.
    bytes = clearScreen;
    bytes += UpdateBytes(next, cursorMoves, [](std::size_t) { return &kBlankCell; });
  } else {
    bytes += FrameUpdate(shown, next, cursorMoves);
  }
  shown = std::move(next);
  return bytes;
}

namespace {

// Appends the cursor move and the cells of text row row0 from its first to its last cell that
// differ from what the screen shows there. A row the screen shows already, as most are, is passed
// over in one comparison: cells have no padding, so the same bytes are the same cells.
void AppendRowChange(std::string& bytes, int row0, const CellChar* shownRow, const CellChar* next,
                     int columns, CursorMoves& cursorMoves) {
  if (std::memcmp(shownRow, next, static_cast<std::size_t>(columns) * sizeof(CellChar)) == 0) {
    return;
  }
  int first = 0;
  int last = columns - 1;
  while (shownRow[first] == next[first]) {
    ++first;
  }
  while (shownRow[last] == next[last]) {
    --last;
  }
  bytes += CursorMoveTo(cursorMoves, row0 + 1, first + 1);
  for (int column0 = first; column0 <= last; ++column0) {
    AppendCell(bytes, next[column0]);
  }
}

std::array<CellChar, kTextColumns> FilledRow(CellChar cell) {
  std::array<CellChar, kTextColumns> row;
  row.fill(cell);
  return row;
}

const std::array<CellChar, kTextColumns> kBlankRow = FilledRow(kBlankCell);

}  // namespace

CellFrame ShownCells(const ShownCanvas& shown) {
  CellFrame cells;
  cells.columns = shown.columns;
  cells.rows = shown.rows;
  for (int row0 = 0; row0 < shown.rows; ++row0) {
    for (int column0 = 0; column0 < shown.columns; ++column0) {
      cells.cells.push_back(
          shown.cleared
              ? kBlankCell
              : shown.grid.cells[static_cast<std::size_t>(row0 * kTextColumns + column0)]);
    }
  }
  return cells;
}

std::string RedrawCanvas(ShownCanvas& shown, const ScreenCanvas& canvas, int terminalColumns,
                         int terminalRows, CellSymbolSet set, std::string_view clearScreen,
                         CursorMoves& cursorMoves) {
  const int columns = std::clamp(terminalColumns, 0, kTextColumns);
  const int rows = std::clamp(terminalRows, 0, kTextRows);
  std::string bytes;
  // A screen of no cells shows nothing to compare with: it is cleared again, as any new size is.
  const bool cleared =
      shown.cleared || columns * rows == 0 || shown.columns != columns || shown.rows != rows;
  if (cleared) {
    bytes = clearScreen;  // every cell shows a blank
  }
  if (shown.grid.cells.empty()) {
    shown.grid.columns = kTextColumns;
    shown.grid.rows = kTextRows;
    shown.grid.cells.resize(static_cast<std::size_t>(kTextColumns * kTextRows));
  }
  const CellChar unlit = CellText(Glyph{}, set);
  const std::array<CellChar, kTextColumns> unlitRow = FilledRow(unlit);
  std::array<CellChar, kTextColumns> lit{};  // a row that holds pixels
  // Every row, the ones the screen does not show too: the grid is the whole canvas's.
  for (int row0 = 0; row0 < kTextRows; ++row0) {
    // Most rows are unlit: their cells are compared with the one unlit cell, not made.
    const bool blank = IsBlankRow(canvas, row0);
    if (!blank) {
      const std::array<std::size_t, kCellSizePx> starts = PixelRowStarts(row0);
      // Eight cells at a time: where none of them holds a pixel, none is looked at alone.
      for (int group0 = 0; group0 < kTextColumns; group0 += kGroupCells) {
        const bool unlitGroup = IsBlankGroup(canvas, starts, group0);
        for (int column0 = group0; column0 < group0 + kGroupCells; ++column0) {
          const Glyph cellRows = unlitGroup ? Glyph{} : CellRows(canvas, starts, column0);
          lit[static_cast<std::size_t>(column0)] =
              cellRows == Glyph{} ? unlit : CellText(cellRows, set);
        }
      }
    }
    const CellChar* const next = blank ? unlitRow.data() : lit.data();
    CellChar* const gridRow =
        shown.grid.cells.data() + static_cast<std::ptrdiff_t>(row0 * kTextColumns);
    if (row0 < rows) {
      AppendRowChange(bytes, row0, cleared ? kBlankRow.data() : gridRow, next, columns,
                      cursorMoves);
    }
    std::memcpy(gridRow, next, kTextColumns * sizeof(CellChar));
  }
  shown.columns = columns;
  shown.rows = rows;
  shown.cleared = false;
  return bytes;
}

std::string RedrawLastCanvas(ShownCanvas& shown, int terminalColumns, int terminalRows,
                             std::string_view clearScreen, CursorMoves& cursorMoves) {
  const int columns = std::clamp(terminalColumns, 0, kTextColumns);
  const int rows = std::clamp(terminalRows, 0, kTextRows);
  std::string bytes(clearScreen);
  for (int row0 = 0; row0 < rows && !shown.grid.cells.empty(); ++row0) {
    AppendRowChange(bytes, row0, kBlankRow.data(),
                    shown.grid.cells.data() + static_cast<std::ptrdiff_t>(row0 * kTextColumns),
                    columns, cursorMoves);
  }
  shown.columns = columns;
  shown.rows = rows;
  shown.cleared = false;
  return bytes;
}

std::string PlainLines(const ScreenCanvas& canvas, CellSymbolSet set) {
  int lastRow0 = kTextRows - 1;
  while (lastRow0 >= 0 && IsBlankRow(canvas, lastRow0)) {
    --lastRow0;
  }
  const CellFrame cells = RenderCells(canvas, kTextColumns, lastRow0 + 1, set);
  std::string bytes;
  for (int row0 = 0; row0 < cells.rows; ++row0) {
    std::string line;
    for (int column0 = 0; column0 < cells.columns; ++column0) {
      AppendCell(line, cells.cells[static_cast<std::size_t>(row0 * cells.columns + column0)]);
    }
    line.erase(line.find_last_not_of(' ') + 1);
    bytes += line + "\r\n";
  }
  return bytes;
}

}  // namespace zarn
