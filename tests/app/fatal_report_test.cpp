/*
 * Checks what ReportFatalError writes or draws, the status it returns and the state it leaves
 * behind, with a RecordingConsole in place of a real one. The piped and console cases are told
 * apart by the console's constructor argument. A first test holds the report-line matchers against
 * the line the program itself formats.
 */
#include "app/fatal_report.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/canvas_internal.h"
#include "support/recording_console.h"
#include "support/report_line.h"
#include "support/temp_dir.h"

namespace zarn {
namespace {

using testing::RecordingConsole;

// Printed as 002A:01F5, each half filled up to four upper-case hex digits.
constexpr ZarnError kIllegalCall{ErrorNumber::IllegalFunctionCall, {0x2A, 0x1F5}};

// A file held open, as the loader holds its icon file when an error strikes.
void HoldFileOpen(OpenFileTable& files, const testing::TempDir& dir) {
  // Lets the bare file name below resolve inside the temporary folder; the change of folder lasts
  // only for this function, while the file stays open in the table.
  const testing::ScopedWorkingDirectory cwd(dir.path());
  OpenByteFile(files, "HELD.BMP", 1);
  // A failed ASSERT leaves only this helper, not the test that called it.
  ASSERT_TRUE(files.files[1].inUse);
}

// The tests' matcher of the report line against the line the program formats.
TEST(ReportLineMatcher, AcceptsTheFormattedLineAndNothingElse) {
  const std::string line = FormatReportLine(ErrorNumber::DiskFull, {0x00AB, 0x1F5});
  EXPECT_TRUE(testing::IsReportLine(line, "Disk full"));
  EXPECT_TRUE(testing::IsOnlyReportLine("\r\n" + line + "\r\n", "Disk full"));
  EXPECT_TRUE(testing::HasReportLine("I\r\n\r\n" + line + "\r\nx", "Disk full"));
  // Each line is wrong in one place: lower-case hex, a dash for the colon, a digit too few, a
  // space at the end, a misspelt text.
  for (const std::string& other :
       {std::string("Disk full in module BMP-ZARN at address 00ab:01F5"),
        std::string("Disk full in module BMP-ZARN at address 00AB-01F5"),
        std::string("Disk full in module BMP-ZARN at address 00AB:01F"), line + " ",
        std::string("Disk ful in module BMP-ZARN at address 00AB:01F5")}) {
    SCOPED_TRACE(other);
    EXPECT_FALSE(testing::IsReportLine(other, "Disk full"));
    EXPECT_FALSE(testing::HasReportLine("\r\n" + other + "\r\n", "Disk full"));
  }
  EXPECT_FALSE(testing::IsReportLine(line, "Disk"));
  EXPECT_FALSE(testing::HasReportLine(line + "\r\n", "Disk full"));  // no line end before
  // One line end too many is enough to fail the strict matcher, while HasReportLine above allows
  // other text around the line.
  EXPECT_FALSE(testing::IsOnlyReportLine("\r\n" + line + "\r\n\r\n", "Disk full"));
}

TEST(ReportFatalError, PipedOutputGetsTheLineBetweenLineEndsAndNoPrompt) {
  testing::TempDir dir;
  RecordingConsole console;
  Screen screen{ScreenCanvas{}, console};
  // Leaves the start-up mode first, so that the return to it checked below is a real change.
  SetGraphicsMode(screen);
  OpenFileTable files;
  HoldFileOpen(files, dir);
  // A key is ready but must stay unread, which keysRead proves below.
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
  // Error number 1 stands for one without a text of its own: the line falls back to "Unprintable
  // error", but the status is still the number.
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
  // Two keys are ready, so that keysRead at 1 shows the wait ends with the first.
  console.keys = {'k', 'l'};

  EXPECT_EQ(ReportFatalError(kIllegalCall, screen, files), 5);
  EXPECT_EQ(console.pauses, 1);
  EXPECT_EQ(console.keysRead, 1);
  EXPECT_EQ(console.output, "");  // nothing bypasses the canvas at the console

  // The expected picture is drawn with the canvas's own functions, so the comparison covers the
  // wording and its place on the screen.
  ScreenCanvas expected;
  SelectGraphicsMode(expected);
  LineEnd(expected);
  DrawTextLine(expected, "Illegal function call in module BMP-ZARN at address 002A:01F5");
  LineEnd(expected);
  // Drawn character by character with the column moved by hand, which leaves this cursor on the
  // prompt's row; the cursor is therefore checked with plain numbers below.
  for (const char ch : std::string_view("Hit any key to return to system")) {
    DrawCharacter(expected, static_cast<std::uint8_t>(ch));
    ++expected.cursorColumn;
  }
  // Compares the last picture shown, as the screen's own canvas is back in start-up mode by now.
  EXPECT_EQ(console.lastShown.image, expected.image);
  EXPECT_EQ(console.lastShown.cursorRow, 5);
  EXPECT_EQ(console.lastShown.cursorColumn, 1);
  EXPECT_EQ(screen.canvas.mode, CanvasMode::StartUp);
}

}  // namespace
}  // namespace zarn
