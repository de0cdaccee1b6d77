#include "render/cell_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/cell_symbols.h"
#include "screen/glyphs.h"

namespace zarn {
namespace {

void PutCell(ScreenCanvas& canvas, int row, int column, const Glyph& rows) {
  for (int k = 0; k < 8; ++k) {
    canvas.image[RowOffsetBytes(8 * (row - 1) + k) + static_cast<std::size_t>(column - 1)] =
        rows[static_cast<std::size_t>(k)];
  }
}

CursorMoves Moves(int* built = nullptr) {
  return CursorMoves{[built](int row, int column) {
                       if (built != nullptr) {
                         ++*built;
                       }
                       return "<" + std::to_string(row) + "," + std::to_string(column) + ">";
                     },
                     {},
                     {}};
}

std::string_view Cell(const CellFrame& frame, int row, int column) {
  return frame.cells[static_cast<std::size_t>((row - 1) * frame.columns + (column - 1))].Text();
}

// Text drawn on the canvas reads as text, whichever symbol set the pixels use.
TEST(CellRender, GlyphCellShowsItsCharacter) {
  ScreenCanvas canvas;
  PutCell(canvas, 1, 1, GlyphFor('I'));
  PutCell(canvas, 3, 57, GlyphFor('-'));
  PutCell(canvas, 25, 80, GlyphFor('~'));
  for (const CellSymbolSet set :
       {CellSymbolSet::Braille, CellSymbolSet::Blocks, CellSymbolSet::Ascii}) {
    const CellFrame frame = RenderCells(canvas, 80, 25, set);
    EXPECT_EQ(Cell(frame, 1, 1), "I");
    EXPECT_EQ(Cell(frame, 3, 57), "-");
    EXPECT_EQ(Cell(frame, 25, 80), "~");
    EXPECT_EQ(Cell(frame, 2, 2), " ");
  }
}

TEST(CellRender, NonGlyphCellShowsItsPixelsAsBrailleBlocksOrAscii) {
  const Glyph full = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  const Glyph topLeftPixel = {0x80, 0, 0, 0, 0, 0, 0, 0};
  const Glyph bottomRightPixel = {0, 0, 0, 0, 0, 0, 0, 0x01};
  const Glyph leftColumnLine = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
  ASSERT_FALSE(CodeForGlyph(full).has_value());
  ASSERT_FALSE(CodeForGlyph(topLeftPixel).has_value());

  EXPECT_EQ(CellSymbol(full, CellSymbolSet::Braille).Text(), "\u28FF");
  EXPECT_EQ(CellSymbol(topLeftPixel, CellSymbolSet::Braille).Text(), "\u2801");
  EXPECT_EQ(CellSymbol(bottomRightPixel, CellSymbolSet::Braille).Text(), "\u2880");
  EXPECT_EQ(CellSymbol(leftColumnLine, CellSymbolSet::Braille).Text(), "\u2847");  // dots 1 2 3 7

  EXPECT_EQ(CellSymbol(full, CellSymbolSet::Ascii).Text(), "#");
  EXPECT_EQ(CellSymbol(topLeftPixel, CellSymbolSet::Ascii).Text(), "`");
  EXPECT_EQ(CellSymbol(bottomRightPixel, CellSymbolSet::Ascii).Text(), ".");
  EXPECT_EQ(CellSymbol(leftColumnLine, CellSymbolSet::Ascii).Text(), "[");

  // The block elements the Linux console's fonts have: halves, a shade, the full block.
  const Glyph rightColumnLine = {0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01};
  const Glyph topRow = {0xFF, 0, 0, 0, 0, 0, 0, 0};
  const Glyph diagonal = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
  const Glyph threeQuadrants = {0x81, 0, 0, 0, 0, 0, 0, 0x80};
  EXPECT_EQ(CellSymbol(Glyph{}, CellSymbolSet::Blocks).Text(), " ");
  EXPECT_EQ(CellSymbol(full, CellSymbolSet::Blocks).Text(), "\u2588");
  EXPECT_EQ(CellSymbol(topLeftPixel, CellSymbolSet::Blocks).Text(), "\u2580");
  EXPECT_EQ(CellSymbol(bottomRightPixel, CellSymbolSet::Blocks).Text(), "\u2584");
  EXPECT_EQ(CellSymbol(leftColumnLine, CellSymbolSet::Blocks).Text(), "\u258C");
  EXPECT_EQ(CellSymbol(rightColumnLine, CellSymbolSet::Blocks).Text(), "\u2590");
  EXPECT_EQ(CellSymbol(topRow, CellSymbolSet::Blocks).Text(), "\u2580");
  EXPECT_EQ(CellSymbol(diagonal, CellSymbolSet::Blocks).Text(), "\u2592");
  EXPECT_EQ(CellSymbol(threeQuadrants, CellSymbolSet::Blocks).Text(), "\u2588");

  ScreenCanvas canvas;
  PutCell(canvas, 5, 10, full);
  EXPECT_EQ(Cell(RenderCells(canvas, 80, 25, CellSymbolSet::Braille), 5, 10), "\u28FF");
  EXPECT_EQ(Cell(RenderCells(canvas, 80, 25, CellSymbolSet::Ascii), 5, 10), "#");
}

TEST(CellRender, SmallTerminalSeesTheGridCutAndNoLineLongerThanItsWidth) {
  ScreenCanvas canvas;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      PutCell(canvas, row, column, GlyphFor(static_cast<std::uint8_t>('A' + column % 26)));
    }
  }
  const CellFrame frame = RenderCells(canvas, 40, 10, CellSymbolSet::Ascii);
  EXPECT_EQ(frame.columns, 40);
  EXPECT_EQ(frame.rows, 10);
  CursorMoves moves = Moves();
  const std::string bytes = FrameUpdate(CellFrame{}, frame, moves);
  // Each row is its own cursor move and at most 40 characters.
  std::size_t rows = 0;
  std::size_t at = 0;
  while ((at = bytes.find('<', at)) != std::string::npos) {
    const std::size_t end = bytes.find('>', at);
    const std::size_t next = bytes.find('<', end);
    const std::size_t length = (next == std::string::npos ? bytes.size() : next) - end - 1;
    EXPECT_LE(length, 40u);
    ++rows;
    at = end;
  }
  EXPECT_EQ(rows, 10u);

  const CellFrame large = RenderCells(canvas, 200, 60, CellSymbolSet::Ascii);
  EXPECT_EQ(large.columns, 80);
  EXPECT_EQ(large.rows, 25);
}

TEST(CellRender, UpdateRedrawsOnlyTheChangedSpanOfChangedRows) {
  ScreenCanvas canvas;
  const CellFrame before = RenderCells(canvas, 80, 25, CellSymbolSet::Ascii);
  PutCell(canvas, 2, 5, GlyphFor('x'));
  PutCell(canvas, 2, 8, GlyphFor('y'));
  PutCell(canvas, 7, 80, GlyphFor('z'));
  const CellFrame after = RenderCells(canvas, 80, 25, CellSymbolSet::Ascii);
  int built = 0;
  CursorMoves moves = Moves(&built);
  EXPECT_EQ(FrameUpdate(before, after, moves), "<2,5>x  y<7,80>z");
  EXPECT_EQ(FrameUpdate(after, after, moves), "");
  EXPECT_EQ(FrameUpdate(before, after, moves), "<2,5>x  y<7,80>z");
  EXPECT_EQ(built, 2);  // each move is built once, when a frame first needs it
  // A frame of another size counts as nothing shown: every row is drawn.
  const std::string full = FrameUpdate(CellFrame{}, after, moves);
  EXPECT_EQ(full.substr(0, 5 + 80), "<1,1>" + std::string(80, ' '));
  EXPECT_EQ(built, 2 + 25);
}

// The console draws a row at a time into what the screen shows; a step of the sequence below
// (first frame, change, no change, a smaller window, a blank canvas) must give the same bytes
// and the same shown frame as the whole frame made and compared, and so must drawing the canvas
// again from the cells kept, after a clear, at any size.
TEST(CellRender, RedrawCanvasMatchesTheWholeFrameRedraw) {
  ScreenCanvas text;
  PutCell(text, 1, 1, GlyphFor('A'));
  PutCell(text, 3, 80, {0x80, 0, 0, 0, 0, 0, 0, 0x01});
  ScreenCanvas changed = text;
  PutCell(changed, 3, 10, GlyphFor('z'));
  PutCell(changed, 25, 1, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0});
  struct Step {
    const ScreenCanvas* canvas;
    int columns;
    int rows;
  };
  const ScreenCanvas blank;
  const Step steps[] = {{&text, 80, 25},
                        {&changed, 80, 25},
                        {&changed, 80, 25},
                        {&changed, 40, 24},
                        {&blank, 40, 24},
                        {&text, 0, 25},
                        // widths that end inside an eight-cell group, lit within and beyond it
                        {&changed, 13, 25},
                        {&changed, 9, 25}};
  for (const CellSymbolSet set : {CellSymbolSet::Braille, CellSymbolSet::Ascii}) {
    CellFrame wholeShown;
    ShownCanvas rowShown;
    CursorMoves wholeMoves = Moves();
    CursorMoves rowMoves = Moves();
    for (const Step& step : steps) {
      const std::string whole =
          RedrawBytes(wholeShown, RenderCells(*step.canvas, step.columns, step.rows, set),
                      "<clear>", wholeMoves);
      EXPECT_EQ(
          RedrawCanvas(rowShown, *step.canvas, step.columns, step.rows, set, "<clear>", rowMoves),
          whole);
      EXPECT_EQ(ShownCells(rowShown), wholeShown);
      // Drawn again from its cells on a cleared screen, at this size and at a larger one.
      for (const auto& [columns, rows] : {std::pair{step.columns, step.rows}, std::pair{80, 30}}) {
        ShownCanvas again = rowShown;
        CellFrame cleared;
        EXPECT_EQ(RedrawLastCanvas(again, columns, rows, "<clear>", rowMoves),
                  RedrawBytes(cleared, RenderCells(*step.canvas, columns, rows, set), "<clear>",
                              wholeMoves));
        EXPECT_EQ(ShownCells(again), cleared);
      }
    }
  }
}

}  // namespace
}  // namespace zarn
