// The canvas as terminal cells: one character for each 8 x 8 text cell, and the bytes that
// bring a terminal from one such frame to the next.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "render/cell_symbols.h"
#include "screen/canvas.h"

namespace zarn {

// The visible part of the text grid, row-major: the top-left rows x columns cells of the 80 x 25
// grid, each as its character. A terminal smaller than the grid sees it cut.
struct CellFrame {
  int columns = 0;
  int rows = 0;
  std::vector<CellChar> cells;

  bool operator==(const CellFrame&) const = default;
};

// The cursor move to each text cell, each built the first time a frame needs it: a run uses a
// few dozen of the 2,000.
struct CursorMoves {
  std::function<std::string(int row, int column)> build;  // row and column from 1
  std::deque<std::string> built;                          // in the order they were first asked for
  // By cell, index (row - 1) * kTextColumns + (column - 1): 1 + the move's place in built, or 0
  // for one not built yet.
  std::vector<std::uint16_t> builtAt;
};

const std::string& CursorMoveTo(CursorMoves& moves, int row, int column);

// A cell that is exactly a glyph of the character set shows as that character, so text reads
// as text; any other cell shows its pixels as a symbol of set.
CellFrame RenderCells(const ScreenCanvas& canvas, int terminalColumns, int terminalRows,
                      CellSymbolSet set);

// The bytes that turn a terminal showing previous into one showing next: for each row that
// differs, a cursor move to its first changed cell and the cells up to its last changed one.
// A previous of another size counts as showing nothing, so everything is drawn (after the
// caller cleared the screen).
std::string FrameUpdate(const CellFrame& previous, const CellFrame& next, CursorMoves& cursorMoves);

// The bytes that bring a screen showing shown to next, which shown then becomes: where nothing
// is shown yet or the size changed, clearScreen first and then every cell.
std::string RedrawBytes(CellFrame& shown, CellFrame next, std::string_view clearScreen,
                        CursorMoves& cursorMoves);

// What a terminal's screen shows of the canvas last drawn there, and that canvas's cells over the
// whole grid, so that it can be drawn again, at any size, without keeping its pixels.
struct ShownCanvas {
  CellFrame grid;   // all 80 x 25 cells of the canvas last drawn; empty before the first draw
  int columns = 0;  // the top-left part of grid the screen shows
  int rows = 0;
  bool cleared = true;  // the screen shows blanks: nothing drawn since it was cleared
};

// What the screen shows: the top-left columns x rows of grid, or blanks where it was cleared.
CellFrame ShownCells(const ShownCanvas& shown);

// The bytes of RedrawBytes(ShownCells(shown), RenderCells(canvas, terminalColumns, terminalRows,
// set), ...), made a row at a time into shown itself: a frame's worth of cells fewer made, copied
// and freed. Where the screen was cleared or the size changed, clearScreen first and then every
// cell.
std::string RedrawCanvas(ShownCanvas& shown, const ScreenCanvas& canvas, int terminalColumns,
                         int terminalRows, CellSymbolSet set, std::string_view clearScreen,
                         CursorMoves& cursorMoves);

// The canvas last drawn, drawn again from a cleared screen at this size: what RedrawCanvas of that
// canvas after a clear would give.
std::string RedrawLastCanvas(ShownCanvas& shown, int terminalColumns, int terminalRows,
                             std::string_view clearScreen, CursorMoves& cursorMoves);

// The canvas as plain lines ending in CR LF, down to the last row that holds anything: the text
// put onto the user's own screen before the canvas screen was ever entered.
std::string PlainLines(const ScreenCanvas& canvas, CellSymbolSet set);

}  // namespace zarn
