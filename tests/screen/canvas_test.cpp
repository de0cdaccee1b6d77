/*
 * Drives the canvas functions on a local ScreenCanvas in each test, then reads the image bytes and
 * cursor back to check addressing, mode changes, text layout, scrolling and cursor limits. Pixels
 * count from 0, while text rows and columns count from 1, so cell (1, 1) covers pixels 0 to 7 both
 * ways. PixelAt, SetPixel and CellRows all find their bytes through RowOffsetBytes, which is why
 * the first test pins that function to literal offsets. Tests of what must stay untouched start
 * from a patterned or filled image, where a stray write shows.
 */
#include "screen/canvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/canvas_internal.h"
#include "screen/glyphs.h"
#include "screen_test_helpers.h"
#include "support/raised_by.h"

namespace zarn {
namespace {

using screen_test::CellCode;
using screen_test::CellRows;
using screen_test::PatternedCanvas;
using screen_test::PixelAt;
using screen_test::SetPixel;
using testing::RaisedBy;

// Counts on a new canvas being in start-up mode, since entering graphics from there is what zeroes
// the image and homes the cursor to (1, 1).
ScreenCanvas ClearedCanvas() {
  ScreenCanvas canvas;
  SelectGraphicsMode(canvas);
  return canvas;
}

// Goes through the rows from the top and each row from the left. Expected lists are compared as
// vectors, so they must keep this order: (632, 199) before (639, 199).
std::vector<std::pair<int, int>> LitPixels(const ScreenCanvas& canvas) {
  std::vector<std::pair<int, int>> lit;
  for (int y = 0; y < kScreenHeightPx; ++y) {
    for (int x = 0; x < kScreenWidthPx; ++x) {
      if (PixelAt(canvas, x, y)) {
        lit.emplace_back(x, y);
      }
    }
  }
  return lit;
}

// Distinct printable characters, so that a cell tells which position of a text it holds.
std::string CountingText(std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    // Runs from '!' (33) to '~' (126) and leaves out the space, which an empty cell would also
    // read as. It repeats after 94 characters: the last of 161 has index 160, and 160 % 94 = 66
    // gives 'c'.
    text.push_back(static_cast<char>('!' + i % 94));
  }
  return text;
}

TEST(CanvasAddressing, RowOffsetsInterleaveEvenAndOddRows) {
  // Even rows start at y / 2 * 80, odd rows at 8192 + (y - 1) / 2 * 80. Row 199 is thus 8192 + 99
  // * 80 = 16112.
  const std::pair<int, std::size_t> cases[] = {{0, 0},    {1, 8192},  {2, 80},     {3, 8272},
                                               {16, 640}, {17, 8832}, {198, 7920}, {199, 16112}};
  for (const auto& [y, offset] : cases) {
    EXPECT_EQ(RowOffsetBytes(y), offset) << "y " << y;
  }
}

TEST(CanvasAddressing, StoredBytesLightThePixelsOfTheirRow) {
  struct Case {
    std::uint16_t offset;
    std::uint8_t value;
    std::vector<std::pair<int, int>> lit;
  };
  // The top bit is the leftmost pixel. Byte 1 covers x 8 to 15, so 128 lights x 8; 0x81 in the
  // last byte of row 199 lights both its ends, 632 and 639.
  const Case cases[] = {
      {1, 128, {{8, 0}}},
      {8192, 1, {{7, 1}}},
      {16112 + 79, 0x81, {{632, 199}, {639, 199}}},
      {7920, 0x40, {{1, 198}}},
  };
  for (const auto& c : cases) {
    ScreenCanvas canvas = ClearedCanvas();
    StoreScreenByte(canvas, c.offset, c.value);
    EXPECT_EQ(LitPixels(canvas), c.lit) << "offset " << c.offset;
    EXPECT_EQ(canvas.cursorRow, 1);
    EXPECT_EQ(canvas.cursorColumn, 1);
  }
}

TEST(CanvasAddressing, StoresOutsideThePixelRowsShowNothing) {
  ScreenCanvas canvas = ClearedCanvas();
  // A hundred rows of 80 bytes fill 8000 bytes of each 8192-byte half, which leaves 192 bytes
  // after each half that belong to no pixel.
  for (std::uint16_t offset = 8000; offset < 8192; ++offset) {
    StoreScreenByte(canvas, offset, 0xFF);
  }
  for (std::uint16_t offset = 16192; offset < 16384; ++offset) {
    StoreScreenByte(canvas, offset, 0xFF);
  }
  EXPECT_TRUE(LitPixels(canvas).empty());
  EXPECT_EQ(canvas.image[8000], 0xFF);  // written, though never shown

  const ScreenCanvas before = canvas;
  // From 16384 up, to the largest value the offset type holds, a store must leave the image as it
  // was.
  for (std::uint16_t offset : {16384, 16750, 65535}) {
    StoreScreenByte(canvas, offset, 0xFF);
  }
  EXPECT_EQ(canvas.image, before.image);
}

TEST(CanvasAddressing, SetPixelChangesOnlyItsBit) {
  ScreenCanvas canvas = ClearedCanvas();
  SetPixel(canvas, 9, 3, true);
  // x 9 is the second pixel of byte 1, so its bit is 0x80 >> 1 = 0x40; row 3 starts at 8272.
  EXPECT_EQ(canvas.image[8272 + 1], 0x40);
  EXPECT_EQ(LitPixels(canvas), (std::vector<std::pair<int, int>>{{9, 3}}));
  SetPixel(canvas, 9, 3, false);
  EXPECT_TRUE(LitPixels(canvas).empty());
}

TEST(CanvasModes, SelectingGraphicsClearsOnlyWhenComingFromStartUp) {
  ScreenCanvas canvas;
  // Start from a dirty image and a moved cursor, so that the zeros and the home position can only
  // come from the mode change.
  canvas.image.fill(0x5A);
  canvas.cursorRow = 7;
  canvas.cursorColumn = 9;
  SelectGraphicsMode(canvas);
  EXPECT_EQ(canvas.mode, CanvasMode::Graphics);
  for (std::uint8_t byte : canvas.image) {
    ASSERT_EQ(byte, 0);
  }
  EXPECT_EQ(canvas.cursorRow, 1);
  EXPECT_EQ(canvas.cursorColumn, 1);

  // The canvas is in graphics mode by now, so selecting it again must keep both the pixel and the
  // cursor.
  SetPixel(canvas, 5, 5, true);
  canvas.cursorRow = 12;
  canvas.cursorColumn = 30;
  SelectGraphicsMode(canvas);
  EXPECT_TRUE(PixelAt(canvas, 5, 5));
  EXPECT_EQ(canvas.cursorRow, 12);
  EXPECT_EQ(canvas.cursorColumn, 30);

  SelectStartupMode(canvas);
  EXPECT_EQ(canvas.mode, CanvasMode::StartUp);
}

TEST(CanvasModes, ClearScreenUnlightsEverythingAndHomesTheCursor) {
  ScreenCanvas canvas = PatternedCanvas();
  SetCursor(canvas, 25, 80);
  ClearScreen(canvas);
  EXPECT_TRUE(LitPixels(canvas).empty());
  EXPECT_EQ(canvas.cursorRow, 1);
  EXPECT_EQ(canvas.cursorColumn, 1);
}

TEST(CanvasText, DoneAtRowThreeColumnFiftySevenLandsInItsCells) {
  ScreenCanvas canvas = ClearedCanvas();
  SetCursor(canvas, 3, 57);
  DrawTextLine(canvas, "--Done--");

  // Row 3 covers y 16 to 23, and column 57 is byte 56 of a pixel row. Row 16 starts at 640, giving
  // 696; row 17 starts at 8832, giving 8888.
  const std::size_t glyphRowOffsets[8] = {696, 8888, 776, 8968, 856, 9048, 936, 9128};
  const std::string text = "--Done--";
  ScreenCanvas expected = ClearedCanvas();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Glyph& glyph = GlyphFor(static_cast<std::uint8_t>(text[i]));
    for (std::size_t k = 0; k < 8; ++k) {
      EXPECT_EQ(canvas.image[glyphRowOffsets[k] + i], glyph[k]) << "char " << i << " row " << k;
      expected.image[glyphRowOffsets[k] + i] = glyph[k];
    }
  }
  EXPECT_EQ(canvas.image, expected.image);  // nothing outside x 448..511, y 16..23
  EXPECT_EQ(canvas.cursorRow, 4);
  EXPECT_EQ(canvas.cursorColumn, 1);
}

TEST(CanvasText, LongLinesWrapAtColumnEightyOne) {
  struct Case {
    std::size_t length;
    int endRow;
    int lastCharRow;
    int lastCharColumn;
  };
  // Every text starts at row 2, column 1. A text of exactly 80 fills row 2 and ends on row 3, with
  // no blank row added for reaching the edge; the 81st character opens row 3 and moves the end to
  // row 4.
  const Case cases[] = {{80, 3, 2, 80}, {81, 4, 3, 1}, {160, 4, 3, 80}, {161, 5, 4, 1}};
  for (const auto& c : cases) {
    ScreenCanvas canvas = ClearedCanvas();
    SetCursor(canvas, 2, 1);
    const std::string text = CountingText(c.length);
    DrawTextLine(canvas, text);
    EXPECT_EQ(CellCode(canvas, 2, 1), static_cast<std::uint8_t>(text.front()));
    EXPECT_EQ(CellCode(canvas, c.lastCharRow, c.lastCharColumn),
              static_cast<std::uint8_t>(text.back()))
        << "length " << c.length;
    EXPECT_EQ(CellCode(canvas, 1, 1), ' ') << "no line end before a text at column 1";
    EXPECT_EQ(canvas.cursorRow, c.endRow) << "length " << c.length;
    EXPECT_EQ(canvas.cursorColumn, 1);
  }
}

TEST(CanvasText, TextThatDoesNotFitTheRestOfTheRowStartsOnTheNext) {
  struct Case {
    std::int16_t column;
    std::size_t length;
    int firstRow;
    int firstColumn;
  };
  // Column 60 leaves 80 - 60 + 1 = 21 positions. A text of 120 fits no row at all, but starting at
  // column 1 it stays on row 5 and wraps from there.
  const Case cases[] = {
      {60, 26, 6, 1},                                  // 21 positions left
      {60, 21, 5, 60},                                 // fits exactly
      {80, 1, 5, 80},  {80, 2, 6, 1}, {1, 120, 5, 1},  // at column 1 no line end comes first
  };
  for (const auto& c : cases) {
    ScreenCanvas canvas = ClearedCanvas();
    SetCursor(canvas, 5, c.column);
    const std::string text = CountingText(c.length);
    DrawTextLine(canvas, text);
    EXPECT_EQ(CellCode(canvas, c.firstRow, c.firstColumn), static_cast<std::uint8_t>(text[0]))
        << "column " << c.column << " length " << c.length;
    // Where the text moved down, the cell at the old cursor must still be blank, which shows that
    // no part of it was drawn before the line end.
    if (c.firstRow == 6) {
      EXPECT_EQ(CellRows(canvas, 5, c.column), Glyph{}) << "row 5 stays empty";
    }
  }
}

TEST(CanvasText, EmptyTextOnlyEndsTheLine) {
  ScreenCanvas canvas = PatternedCanvas();
  SetCursor(canvas, 7, 33);
  const ScreenCanvas before = canvas;
  DrawTextLine(canvas, "");
  EXPECT_EQ(canvas.image, before.image);
  EXPECT_EQ(canvas.cursorRow, 8);
  EXPECT_EQ(canvas.cursorColumn, 1);
}

TEST(CanvasText, LineEndOnRowsTwentyFourAndTwentyFiveScrollsTheTextRegion) {
  for (std::int16_t startRow : {24, 25}) {
    ScreenCanvas canvas = PatternedCanvas(static_cast<std::uint32_t>(startRow));
    SetCursor(canvas, startRow, 40);
    const ScreenCanvas before = canvas;
    LineEnd(canvas);
    for (int y = 0; y < kScreenHeightPx; ++y) {
      for (int x = 0; x < kScreenWidthPx; ++x) {
        // Text rows 1 to 24 are y 0 to 191. They move up by 8 pixels, y 184 to 191 come in blank,
        // and row 25 (y 192 to 199) stays as it was.
        const bool expected = y < 184   ? PixelAt(before, x, y + 8)
                              : y < 192 ? false
                                        : PixelAt(before, x, y);
        ASSERT_EQ(PixelAt(canvas, x, y), expected)
            << "row " << startRow << " pixel " << x << "," << y;
      }
    }
    // A line end on row 25 also leaves the cursor on row 24, inside the scrolling region.
    EXPECT_EQ(canvas.cursorRow, 24);
    EXPECT_EQ(canvas.cursorColumn, 1);
  }
}

TEST(CanvasText, LineEndAboveRowTwentyFourMovesDownWithoutScrolling) {
  ScreenCanvas canvas = PatternedCanvas();
  // Row 23 is the last from which a line end only moves the cursor; one row further down it
  // scrolls.
  SetCursor(canvas, 23, 12);
  const ScreenCanvas before = canvas;
  LineEnd(canvas);
  EXPECT_EQ(canvas.image, before.image);
  EXPECT_EQ(canvas.cursorRow, 24);
  EXPECT_EQ(canvas.cursorColumn, 1);
}

TEST(CanvasText, PrintingOnTheLastRegionRowScrollsTheTextUp) {
  ScreenCanvas canvas = ClearedCanvas();
  SetCursor(canvas, 25, 1);
  DrawCharacter(canvas, 'Z');
  SetCursor(canvas, 24, 1);
  DrawTextLine(canvas, "first");
  DrawTextLine(canvas, "second");
  // Each line is drawn on row 24 and its line end scrolls it to 23. The second scroll takes
  // "first" on to 22, while the 'Z' on row 25 does not move.
  EXPECT_EQ(CellCode(canvas, 22, 1), 'f');
  EXPECT_EQ(CellCode(canvas, 23, 1), 's');
  EXPECT_EQ(CellCode(canvas, 24, 1), ' ');
  EXPECT_EQ(CellCode(canvas, 25, 1), 'Z');
  EXPECT_EQ(canvas.cursorRow, 24);
}

TEST(CanvasText, ACharacterReplacesItsWholeCellAndNothingElse) {
  for (std::uint8_t code : {static_cast<std::uint8_t>(' '), static_cast<std::uint8_t>('W')}) {
    ScreenCanvas canvas = ClearedCanvas();
    // With every pixel lit beforehand, a drawing that only added lit bits would leave the cell
    // full. The space is the hardest case, as it must clear all 64 pixels.
    canvas.image.fill(0xFF);
    SetCursor(canvas, 10, 20);
    DrawCharacter(canvas, code);
    EXPECT_EQ(CellRows(canvas, 10, 20), GlyphFor(code));
    EXPECT_EQ(canvas.cursorColumn, 20) << "drawing does not move the cursor";
    int unlitOutsideCell = 0;
    for (int y = 0; y < kScreenHeightPx; ++y) {
      for (int x = 0; x < kScreenWidthPx; ++x) {
        // Column 20 starts at x 19 * 8 = 152 and row 10 at y 9 * 8 = 72.
        const bool inCell = x >= 152 && x < 160 && y >= 72 && y < 80;
        unlitOutsideCell += (!inCell && !PixelAt(canvas, x, y)) ? 1 : 0;
      }
    }
    EXPECT_EQ(unlitOutsideCell, 0);
  }
}

TEST(CanvasCursor, SetCursorAcceptsTheGridAndRefusesEverythingElse) {
  const std::pair<std::int16_t, std::int16_t> accepted[] = {{1, 1}, {25, 1}, {25, 80}, {3, 57}};
  for (const auto& [row, column] : accepted) {
    ScreenCanvas canvas = ClearedCanvas();
    // The init-captures copy row and column because lambdas cannot capture structured bindings
    // directly before C++20.
    EXPECT_EQ(RaisedBy([&, row = row, column = column] { SetCursor(canvas, row, column); }),
              std::nullopt);
    EXPECT_EQ(canvas.cursorRow, row);
    EXPECT_EQ(canvas.cursorColumn, column);
  }
  // One step past each edge of the 25 by 80 grid, then a negative row and both ends of the 16-bit
  // range.
  const std::pair<std::int16_t, std::int16_t> refused[] = {{0, 1},  {26, 1},     {1, 0},    {1, 81},
                                                           {-1, 5}, {5, -32768}, {32767, 1}};
  for (const auto& [row, column] : refused) {
    ScreenCanvas canvas = PatternedCanvas();
    SetCursor(canvas, 4, 9);
    const ScreenCanvas before = canvas;
    EXPECT_EQ(RaisedBy([&, row = row, column = column] { SetCursor(canvas, row, column); }),
              ErrorNumber::IllegalFunctionCall)
        << row << "," << column;
    // A refused call must change nothing, not even the half that was valid: {1, 0} has a good row,
    // yet the row stays 4.
    EXPECT_EQ(canvas.cursorRow, 4);
    EXPECT_EQ(canvas.cursorColumn, 9);
    EXPECT_EQ(canvas.image, before.image);
  }
}

}  // namespace
}  // namespace zarn
