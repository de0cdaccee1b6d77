// What stays on the user's screen after a run at a terminal: the account written once the
// terminal is handed back, naming each icon's slot and the outcome.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bmp_builder.h"
#include "support/pty_harness.h"
#include "support/report_line.h"
#include "support/temp_dir.h"
#include "whole_program/terminal_expectations.h"

namespace zarn::testing {
namespace {

void WriteNumberedIcons(const TempDir& dir, int count) {
  for (int i = 0; i < count; ++i) {
    WriteFile(dir / ("icon" + std::to_string(10 + i) + ".bmp"),
              BuildIconBmp(DistinctPicture(static_cast<std::uint8_t>(i))));
  }
}

// Slot order follows the DOS names: the alias of "folder-closed.bmp" sorts after "B.BMP".
TEST(TerminalAccount, AfterAGoodRunEachSlotIsNamedWithTheRefusedFileAndItsReason) {
  TempDir dir;
  WriteFile(dir / "folder-closed.bmp", BuildIconBmp(DistinctPicture(1)));
  WriteFile(dir / "a.bmp", BuildIconBmp(DistinctPicture(2)));
  BmpFields fourBit;
  fourBit.bitsPerPixel = 4;
  WriteFile(dir / "b.bmp", BuildBmp(fourBit, {}));
  PtyRun run(dir.path());
  ASSERT_TRUE(run.WaitForText(kNotTwoColour));
  run.Send("x");
  ASSERT_TRUE(run.WaitForExit());
  EXPECT_EQ(run.exitStatus(), 0);
  ExpectTerminalHandedBack(
      run, {SlotLine(1, "A.BMP", "a.bmp"), SlotLine(2, "B.BMP", "b.bmp", kNotTwoColour),
            SlotLine(3, "FOLDER~1.BMP", "folder-closed.bmp"), DoneLine(dir.path())});
}

TEST(TerminalAccount, NoIconsSaysSoAndWhere) {
  TempDir dir;
  WriteFile(dir / "notes.txt", {'x'});
  PtyRun run(dir.path());
  ASSERT_TRUE(run.WaitForExit());
  EXPECT_EQ(run.exitStatus(), 0);
  ExpectTerminalHandedBack(
      run, {"I couldent find any Icons!  No *.bmp file in " +
            std::filesystem::canonical(dir.path()).string() + "; nothing written."});
}

// With input from /dev/null there is no key wait: the report is drawn and at once handed back,
// so only the account says how the run ended.
TEST(TerminalAccount, FatalErrorWithInputAtItsEndSaysHowTheRunEnded) {
  TempDir dir;
  WriteNumberedIcons(dir, 13);
  PtyOptions options;
  options.input = PtySide::Pipe;  // no bytes: the end of input at once
  PtyRun run(dir.path(), options);
  ASSERT_TRUE(run.WaitForExit());
  EXPECT_EQ(run.exitStatus(), 5);
  std::vector<std::string> account = NumberedIconLines(1, 13);
  account.emplace_back(kEndedAtThirteenthIcon);
  ExpectTerminalHandedBack(run, account);
}

// Where the terminal has no alternate screen, the canvas is cleared away, so that the account
// does not land on top of it.
TEST(TerminalAccount, WithoutAnAlternateScreenTheCanvasIsClearedBeforeTheAccount) {
  TempDir types;
  ASSERT_TRUE(CompileTerminalType(
      types.path(),
      "xterm-noalt|xterm without the alternate screen,\n\tsmcup@, rmcup@, use=xterm,\n"))
      << "tic could not compile a terminal description";
  TempDir dir;
  WriteFile(dir / "icon.bmp", BuildIconBmp(DistinctPicture(4)));
  PtyOptions options;
  options.term = "xterm-noalt";
  options.environment = {"TERMINFO=" + types.path().string()};
  PtyRun run(dir.path(), options);
  ASSERT_TRUE(run.WaitForExit());
  EXPECT_EQ(run.exitStatus(), 0);
  EXPECT_EQ(run.terminalBytes().find("\x1b[?1049"), std::string::npos);
  const std::vector<std::string> rows = {SlotLine(1, "ICON.BMP", "icon.bmp"), DoneLine(dir.path())};
  for (int row = 1; row <= run.screen().rows(); ++row) {
    const auto at = static_cast<std::size_t>(row - 1);
    EXPECT_EQ(run.screen().Row(row), at < rows.size() ? rows[at] : "") << "row " << row;
  }
  EXPECT_TRUE(run.screen().cursorVisible());
  EXPECT_TRUE(SameTerminalSettings(run.settingsBefore(), run.SettingsNow()));
}

}  // namespace
}  // namespace zarn::testing
