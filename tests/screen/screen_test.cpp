/*
 * Checks how a Screen divides work between its canvas and its console, with a RecordingConsole
 * standing in for the real one. The flag given to the console says whether output goes to it: if
 * so, text is drawn on the canvas, otherwise its bytes go to the output and the canvas stays as it
 * was. The recorded calls show the order of entering, showing and leaving graphics, and queued
 * keys drive the reading tests.
 */
#include "screen/screen.h"

#include <gtest/gtest.h>

#include "screen_test_helpers.h"
#include "support/recording_console.h"

namespace zarn {
namespace {

using screen_test::CellCode;
using screen_test::PixelAt;
using screen_test::SetPixel;
using testing::EndOfInput;
using testing::Key;
using testing::NoKey;
using testing::RecordingConsole;

using Calls = std::vector<std::string>;

// Compares these four fields and no others. A field added to ScreenCanvas has to be added here
// too, or the tests that expect an untouched canvas will not notice it change.
bool SameCanvas(const ScreenCanvas& a, const ScreenCanvas& b) {
  return a.mode == b.mode && a.image == b.image && a.cursorRow == b.cursorRow &&
         a.cursorColumn == b.cursorColumn;
}

TEST(ScreenModes, GraphicsModeIsEnteredOnceAndKeepsItsPixels) {
  RecordingConsole console(true);
  Screen screen{ScreenCanvas{}, console};
  SetGraphicsMode(screen);
  EXPECT_EQ(screen.canvas.mode, CanvasMode::Graphics);
  SetPixel(screen.canvas, 10, 10, true);
  SetCursor(screen.canvas, 5, 6);
  SetGraphicsMode(screen);
  EXPECT_TRUE(PixelAt(screen.canvas, 10, 10));
  EXPECT_EQ(screen.canvas.cursorRow, 5);
  EXPECT_EQ(screen.canvas.cursorColumn, 6);
  // Two mode calls give one "enter": the second finds the canvas already in graphics mode.
  EXPECT_EQ(console.calls, Calls{"enter"});
}

TEST(ScreenModes, RestoreShowsTheCanvasLastThenLeavesGraphicsOnlyOnce) {
  RecordingConsole console(true);
  Screen screen{ScreenCanvas{}, console};
  RestoreStartupMode(screen);
  EXPECT_TRUE(console.calls.empty()) << "nothing to restore before graphics";

  SetGraphicsMode(screen);
  RestoreStartupMode(screen);
  RestoreStartupMode(screen);
  EXPECT_EQ(console.calls, (Calls{"enter", "show:restore", "leave"}));
  // The mode recorded during the show is still Graphics, so the canvas must be shown before its
  // mode goes back to StartUp.
  EXPECT_EQ(console.shownModes, std::vector<CanvasMode>{CanvasMode::Graphics});
  EXPECT_EQ(screen.canvas.mode, CanvasMode::StartUp);
}

TEST(ScreenText, PrintLineDrawsAtTheConsoleAndWritesPlainLinesOtherwise) {
  for (bool atConsole : {true, false}) {
    RecordingConsole console(atConsole);
    Screen screen{ScreenCanvas{}, console};
    SetGraphicsMode(screen);
    SetCursor(screen.canvas, 3, 57);
    // Taken after the cursor is placed, so that the plain output path is also held to leaving the
    // cursor alone.
    const ScreenCanvas before = screen.canvas;
    PrintLine(screen, "--Done--");
    PrintLine(screen, "");
    if (atConsole) {
      // The text starts at column 57, so column 59 holds its third character. The text ends row 3
      // and the empty line ends row 4, which puts the cursor on row 5.
      EXPECT_EQ(CellCode(screen.canvas, 3, 59), 'D');
      EXPECT_EQ(screen.canvas.cursorRow, 5);
      EXPECT_EQ(console.output, "");
    } else {
      EXPECT_TRUE(SameCanvas(screen.canvas, before));
      EXPECT_EQ(console.output, "--Done--\r\n\r\n");
    }
  }
}

TEST(ScreenText, BellGoesToTheOutputAndLeavesTheCanvas) {
  for (bool atConsole : {true, false}) {
    RecordingConsole console(atConsole);
    Screen screen{screen_test::PatternedCanvas(), console};
    SetCursor(screen.canvas, 9, 9);
    const ScreenCanvas before = screen.canvas;
    SoundBell(screen);
    EXPECT_EQ(console.output, "\x07");
    EXPECT_TRUE(SameCanvas(screen.canvas, before));
  }
}

TEST(ScreenText, ConsoleBytesAreWrittenAsTheyAreWhenOutputIsNotTheConsole) {
  RecordingConsole console(false);
  Screen screen{screen_test::PatternedCanvas(), console};
  const ScreenCanvas before = screen.canvas;
  for (int byte : {int{'I'}, 13, 10, 7, 0, 255}) {
    WriteConsoleByte(screen, static_cast<std::uint8_t>(byte));
  }
  // The length is given because the text holds a zero byte, at which a plain C string would end.
  EXPECT_EQ(console.output, std::string("I\r\n\x07\x00\xFF", 6));
  EXPECT_TRUE(SameCanvas(screen.canvas, before));
}

TEST(ScreenText, ConsoleBytesMoveTheCursorAtTheConsole) {
  struct Case {
    std::int16_t row, column;
    std::string bytes;
    int endRow, endColumn;
    bool scrolled;
  };
  // A line feed keeps the column, unlike a full line end. In "xy" the 'x' fills column 80 and the
  // line end waits for the 'y', which lands at (5, 1) and leaves the cursor at column 2.
  const Case cases[] = {
      {4, 10, "ab", 4, 12, false},
      {4, 10, "\r", 4, 1, false},
      {4, 10, "\n", 5, 10, false},
      {24, 10, "\n", 24, 10, true},
      {25, 10, "\n", 24, 10, true},
      {4, 80, "xy", 5, 2, false},  // past column 80 a line end comes first
      {4, 10, "\x07", 4, 10, false},
  };
  for (const auto& c : cases) {
    RecordingConsole console(true);
    Screen screen{ScreenCanvas{}, console};
    SetGraphicsMode(screen);
    SetCursor(screen.canvas, 2, 1);
    WriteConsoleByte(screen, 'M');  // a mark on row 2, to see a scroll
    SetCursor(screen.canvas, c.row, c.column);
    for (char ch : c.bytes) {
      WriteConsoleByte(screen, static_cast<std::uint8_t>(ch));
    }
    EXPECT_EQ(screen.canvas.cursorRow, c.endRow) << "case " << c.bytes;
    EXPECT_EQ(screen.canvas.cursorColumn, c.endColumn) << "case " << c.bytes;
    // A scroll lifts the mark from row 2 to row 1. This works because no case writes on either row
    // itself.
    EXPECT_EQ(CellCode(screen.canvas, c.scrolled ? 1 : 2, 1), 'M') << "case " << c.bytes;
    // The bell is the one byte here that reaches the output; the others act on the canvas alone.
    EXPECT_EQ(console.output, c.bytes == "\x07" ? "\x07" : "");
  }
}

TEST(ScreenText, ConsoleBytesDrawTheirGlyphs) {
  RecordingConsole console(true);
  Screen screen{ScreenCanvas{}, console};
  SetGraphicsMode(screen);
  SetCursor(screen.canvas, 4, 79);
  for (char ch : std::string("abc")) {
    WriteConsoleByte(screen, static_cast<std::uint8_t>(ch));
  }
  EXPECT_EQ(CellCode(screen.canvas, 4, 79), 'a');
  EXPECT_EQ(CellCode(screen.canvas, 4, 80), 'b');
  EXPECT_EQ(CellCode(screen.canvas, 5, 1), 'c');
}

TEST(ScreenKeys, WaitForKeyShowsTheCanvasThenReadsUntilAKeyArrives) {
  RecordingConsole console(true);
  Screen screen{ScreenCanvas{}, console};
  console.keys = {NoKey(), NoKey(), Key('x'), Key('y')};
  const KeyText key = WaitForKey(screen);
  EXPECT_EQ(key.length, 1);
  EXPECT_EQ(key.bytes[0], 'x');
  // Two empty reads and then the 'x'. The canvas is shown once before the reads, not again for
  // each of them.
  EXPECT_EQ(console.readCalls, 3);
  EXPECT_EQ(console.calls, Calls{"show:key-wait"});
  EXPECT_EQ(ReadKey(screen).bytes[0], 'y') << "the wait takes exactly one key";
  EXPECT_TRUE(ReadKey(screen).empty());
}

TEST(ScreenKeys, WaitForKeyEndsAtTheEndOfInput) {
  RecordingConsole console(true);
  Screen screen{ScreenCanvas{}, console};
  // The end of input has to stop the wait as a key does, or the loop would never return.
  console.keys = {NoKey(), EndOfInput()};
  const KeyText key = WaitForKey(screen);
  EXPECT_TRUE(key.endOfInput);
  EXPECT_TRUE(key.empty());
}

TEST(ScreenKeys, ProgressShowsTheCanvasAfterAnIcon) {
  RecordingConsole console(true);
  Screen screen{ScreenCanvas{}, console};
  ShowProgress(screen);
  EXPECT_EQ(console.calls, Calls{"show:icon"});
}

}  // namespace
}  // namespace zarn
