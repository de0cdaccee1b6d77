#include "app/fatal_report.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/canvas_internal.h"
#include "support/recording_console.h"
#include "support/temp_dir.h"

namespace zarn {
namespace {

using testing::RecordingConsole;

constexpr ZarnError kIllegalCall{ErrorNumber::IllegalFunctionCall, {0x2A, 0x1F5}};

// A file held open, as the loader holds its icon file when an error strikes.
void HoldFileOpen(OpenFileTable& files, const testing::TempDir& dir) {
  const testing::ScopedWorkingDirectory cwd(dir.path());
  OpenByteFile(files, "HELD.BMP", 1);
  ASSERT_TRUE(files.files[1].inUse);
}

TEST(ReportFatalError, PipedOutputGetsTheLineBetweenLineEndsAndNoPrompt) {
  testing::TempDir dir;
  RecordingConsole console;
  Screen screen{ScreenCanvas{}, console};
  SetGraphicsMode(screen);
  OpenFileTable files;
  HoldFileOpen(files, dir);
  console.keys = {'k'};

  EXPECT_EQ(ReportFatalError(kIllegalCall, screen, files), 5);
  EXPECT_EQ(console.output,
            "\r\nIllegal function call in module BMP-ZARN at address 002A:01F5\r\n");
  EXPECT_EQ(console.keysRead, 0);
  EXPECT_EQ(console.pauses, 0);
  EXPECT_FALSE(files.files[1].inUse);
  EXPECT_EQ(screen.canvas.mode, CanvasMode::StartUp);
  EXPECT_EQ(console.graphicsLeft, 1);
}

TEST(ReportFatalError, ExitStatusIsTheErrorsNumberAlsoWithoutAText) {
  RecordingConsole console;
  Screen screen{ScreenCanvas{}, console};
  OpenFileTable files;
  const ZarnError unprintable{static_cast<ErrorNumber>(1), {0xBEEF, 0x000A}};
  EXPECT_EQ(ReportFatalError(unprintable, screen, files), 1);
  EXPECT_EQ(console.output, "\r\nUnprintable error in module BMP-ZARN at address BEEF:000A\r\n");
  EXPECT_EQ(ReportFatalError({ErrorNumber::PathFileAccessError, {}}, screen, files), 75);
}

// At the console the line is drawn on the row below the cursor, the prompt two rows further,
// and one key press made after the pause ends the wait.
TEST(ReportFatalError, AtTheConsoleDrawsLineAndPromptAndWaitsForOneKey) {
  RecordingConsole console(true);
  Screen screen{ScreenCanvas{}, console};
  SetGraphicsMode(screen);
  OpenFileTable files;
  console.keys = {'k', 'l'};

  EXPECT_EQ(ReportFatalError(kIllegalCall, screen, files), 5);
  EXPECT_EQ(console.pauses, 1);
  EXPECT_EQ(console.keysRead, 1);
  EXPECT_EQ(console.output, "");  // nothing bypasses the canvas at the console

  ScreenCanvas expected;
  SelectGraphicsMode(expected);
  LineEnd(expected);
  DrawTextLine(expected, "Illegal function call in module BMP-ZARN at address 002A:01F5");
  LineEnd(expected);
  for (const char ch : std::string_view("Hit any key to return to system")) {
    DrawCharacter(expected, static_cast<std::uint8_t>(ch));
    ++expected.cursorColumn;
  }
  EXPECT_EQ(console.lastShown.image, expected.image);
  EXPECT_EQ(console.lastShown.cursorRow, 5);
  EXPECT_EQ(console.lastShown.cursorColumn, 1);
  EXPECT_EQ(screen.canvas.mode, CanvasMode::StartUp);
}

}  // namespace
}  // namespace zarn
