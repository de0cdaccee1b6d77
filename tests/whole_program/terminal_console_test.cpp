// The program at a real pseudo-terminal: what the user sees, the keys, and the terminal handed
// back on every way out.
#include <gtest/gtest.h>
#include <signal.h>

#include <termios.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/bmp_builder.h"
#include "support/process.h"
#include "support/pty_harness.h"
#include "support/report_line.h"
#include "support/temp_dir.h"
#include "whole_program/terminal_expectations.h"

namespace zarn::testing {
namespace {

using std::chrono::milliseconds;

constexpr std::string_view kProblem = "I have a problem -- I could not load the file because...";
constexpr std::string_view kNotWindowsBmp = "I can only process Window BMP style pictures.";
// Long enough that a program that does not wait would have ended.
constexpr milliseconds kStillWaiting{400};

void WriteRefusedBmp(const std::filesystem::path& path) {
  WriteFile(path, {});
}

void WriteFourBitBmp(const std::filesystem::path& path) {
  BmpFields fields;
  fields.bitsPerPixel = 4;
  WriteFile(path, BuildBmp(fields, {}));
}

std::vector<std::string> NamesIn(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(TerminalConsole, RefusedFileShowsBothLinesAndWaitsForAKey) {
  for (const auto& [columns, rows] : {std::pair{80, 25}, std::pair{132, 43}}) {
    SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
    TempDir dir;
    WriteRefusedBmp(dir / "a.bmp");
    PtyOptions options;
    options.columns = columns;
    options.rows = rows;
    PtyRun run(dir.path(), options);
    ASSERT_TRUE(run.WaitForText(kNotWindowsBmp));
    EXPECT_TRUE(run.screen().alternateScreen());
    EXPECT_FALSE(run.screen().cursorVisible());
    EXPECT_EQ(run.screen().Row(1), kProblem);
    EXPECT_EQ(run.screen().Row(2), kNotWindowsBmp);
    EXPECT_EQ(run.screen().bells(), 1);
    EXPECT_FALSE(run.WaitForExit(kStillWaiting));
    EXPECT_EQ(run.screen().writesPastLastColumn(), 0);

    run.Send("x");
    ASSERT_TRUE(run.WaitForExit());
    EXPECT_EQ(run.exitStatus(), 0);
    ExpectTerminalHandedBack(run,
                             {SlotLine(1, "A.BMP", "a.bmp", kNotWindowsBmp), DoneLine(dir.path())});
  }
}

TEST(TerminalConsole, ArrowKeyIsOnePressAndTheNextRefusalStillWaits) {
  TempDir dir;
  WriteRefusedBmp(dir / "a.bmp");
  WriteFourBitBmp(dir / "b.bmp");
  PtyRun run(dir.path());
  ASSERT_TRUE(run.WaitForText(kNotWindowsBmp));
  run.Send("\x1b[A");
  ASSERT_TRUE(run.WaitForText(kNotTwoColour));
  EXPECT_EQ(run.screen().Row(1), kProblem);
  EXPECT_FALSE(run.WaitForExit(kStillWaiting));
  run.Send("\x1bOB");  // the application-mode form
  ASSERT_TRUE(run.WaitForExit());
  EXPECT_EQ(run.exitStatus(), 0);
  ExpectTerminalHandedBack(run,
                           {SlotLine(1, "A.BMP", "a.bmp", kNotWindowsBmp),
                            SlotLine(2, "B.BMP", "b.bmp", kNotTwoColour), DoneLine(dir.path())});
}

TEST(TerminalConsole, ThirteenthIconShowsTheReportAndEndsOnlyAfterAKey) {
  TempDir dir;
  for (int i = 0; i < 13; ++i) {
    WriteFile(dir / ("icon" + std::to_string(10 + i) + ".bmp"),
              BuildIconBmp(DistinctPicture(static_cast<std::uint8_t>(i))));
  }
  PtyRun run(dir.path());
  ASSERT_TRUE(run.WaitForText(kPrompt));
  EXPECT_TRUE(testing::IsReportLine(run.screen().Row(2).substr(0, 61), "Illegal function call"))
      << run.screen().Row(2);
  EXPECT_EQ(run.screen().Row(4).substr(0, kPrompt.size()), kPrompt);
  // The icon's pixels show as pixels, not as text.
  EXPECT_NE(run.terminalBytes().find("\xe2\xa0"), std::string::npos);
  EXPECT_FALSE(run.WaitForExit(kStillWaiting));

  run.Send(" ");
  ASSERT_TRUE(run.WaitForExit());
  EXPECT_EQ(run.exitStatus(), 5);
  // Afterwards: the twelve slots, the icon that found none, and how the run ended.
  std::vector<std::string> account = NumberedIconLines(1, 13);
  account.emplace_back(kEndedAtThirteenthIcon);
  ExpectTerminalHandedBack(run, account);
  EXPECT_EQ(NamesIn(dir.path()).size(), 13u);  // no font file, no temporary file
}

// The prompt needs both sides to be the terminal: with the keys from a pipe, the report is drawn
// at the terminal, no prompt is shown, and the run ends without waiting for a key.
TEST(TerminalConsole, ReportWithInputFromAPipeShowsNoPrompt) {
  TempDir dir;
  WriteFile(dir / "icon.bmp", BuildIconBmp(DistinctPicture(3)));
  std::filesystem::create_directory(dir / "ZarnBig.fnt");  // the save fails: "Path/File access"
  PtyOptions options;
  options.input = PtySide::Pipe;
  options.inputBytes = "k";
  PtyRun run(dir.path(), options);
  ASSERT_TRUE(run.WaitForExit());
  EXPECT_EQ(run.exitStatus(), 75);
  EXPECT_TRUE(ShowsReportLine(run.terminalBytes(), "Path/File access error"))
      << run.terminalBytes();
  EXPECT_EQ(run.terminalBytes().find(std::string(kPrompt)), std::string::npos);
  ExpectTerminalHandedBack(run, {SlotLine(1, "ICON.BMP", "icon.bmp"),
                                 "the run ended with Path/File access error while saving "
                                 "ZarnBig.fnt and ZarnSmal.fnt; no font file was written, the "
                                 "earlier ones are unchanged"});
}

// Keys typed before the report's prompt are dropped: only a key pressed after it ends the wait.
TEST(TerminalConsole, KeysTypedBeforeTheReportDoNotEndItsWait) {
  TempDir dir;
  WriteRefusedBmp(dir / "a.bmp");  // first in order: its wait comes before the twelve icons
  for (int i = 0; i < 12; ++i) {
    WriteFile(dir / ("icon" + std::to_string(10 + i) + ".bmp"),
              BuildIconBmp(DistinctPicture(static_cast<std::uint8_t>(i))));
  }
  PtyRun run(dir.path());
  ASSERT_TRUE(run.WaitForText(kNotWindowsBmp));
  run.Send("ab");  // "a" ends the refusal's wait; "b" is still waiting when the report comes
  ASSERT_TRUE(run.WaitForText(kPrompt));
  EXPECT_FALSE(run.WaitForExit(kStillWaiting));
  run.Send(" ");
  ASSERT_TRUE(run.WaitForExit());
  EXPECT_EQ(run.exitStatus(), 5);
  std::vector<std::string> account = {SlotLine(1, "A.BMP", "a.bmp", kNotWindowsBmp)};
  for (const std::string& line : NumberedIconLines(2, 12)) {
    account.push_back(line);
  }
  account.emplace_back(kEndedAtThirteenthIcon);
  ExpectTerminalHandedBack(run, account);
}

TEST(TerminalConsole, ResizeRedrawsTheCanvasForTheNewSize) {
  TempDir dir;
  WriteRefusedBmp(dir / "a.bmp");
  PtyRun run(dir.path());
  ASSERT_TRUE(run.WaitForText(kNotWindowsBmp));
  ASSERT_EQ(run.screen().Row(1), kProblem);
  run.Resize(40, 10);
  EXPECT_TRUE(run.WaitUntil([&] { return run.screen().Row(1) == kProblem.substr(0, 40); }))
      << run.screen().Row(1);
  EXPECT_EQ(run.screen().Row(2), kNotWindowsBmp.substr(0, 40));
  run.Send("x");
  ASSERT_TRUE(run.WaitForExit());
  EXPECT_EQ(run.exitStatus(), 0);
}

TEST(TerminalConsole, EndingSignalDuringAWaitRestoresTheTerminalAndEndsByTheSignal) {
  struct Case {
    const char* name;
    int signal;  // 0: Ctrl-C typed at the terminal
  };
  for (const Case c : {Case{"ctrl-c", 0}, Case{"SIGTERM", SIGTERM}, Case{"SIGHUP", SIGHUP}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteRefusedBmp(dir / "a.bmp");
    PtyRun run(dir.path());
    ASSERT_TRUE(run.WaitForText(kNotWindowsBmp));
    if (c.signal == 0) {
      run.Send("\x03");
    } else {
      run.Signal(c.signal);
    }
    ASSERT_TRUE(run.WaitForExit());
    EXPECT_EQ(run.exitStatus(), 128 + (c.signal == 0 ? SIGINT : c.signal));
    ExpectTerminalHandedBack(run, {});  // a run ended by a signal leaves no account
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"a.bmp"});
  }
}

TEST(TerminalConsole, StopHandsTheTerminalBackAndContinueRedraws) {
  TempDir dir;
  WriteRefusedBmp(dir / "a.bmp");
  PtyRun run(dir.path());
  ASSERT_TRUE(run.WaitForText(kNotWindowsBmp));
  run.Send("\x1a");  // Ctrl-Z
  ASSERT_TRUE(run.WaitUntil([&] { return !run.screen().alternateScreen(); }));
  EXPECT_TRUE(run.screen().cursorVisible());
  EXPECT_EQ(run.screen().Row(1), "BEFORE THE RUN");
  ASSERT_TRUE(
      run.WaitUntil([&] { return SameTerminalSettings(run.settingsBefore(), run.SettingsNow()); }));

  run.Signal(SIGCONT);
  ASSERT_TRUE(run.WaitUntil(
      [&] { return run.screen().alternateScreen() && run.screen().Contains(kNotWindowsBmp); }));
  EXPECT_EQ(run.screen().Row(1), kProblem);
  EXPECT_FALSE(run.WaitForExit(kStillWaiting));
  run.Send("k");
  ASSERT_TRUE(run.WaitForExit());
  EXPECT_EQ(run.exitStatus(), 0);
  ExpectTerminalHandedBack(run,
                           {SlotLine(1, "A.BMP", "a.bmp", kNotWindowsBmp), DoneLine(dir.path())});
}

TEST(TerminalConsole, OutputToAPipeWritesExactLinesAndStillWaitsForTheKey) {
  TempDir dir;
  WriteRefusedBmp(dir / "a.bmp");
  PtyOptions options;
  options.output = PtySide::Pipe;
  PtyRun run(dir.path(), options);
  const std::string refusal =
      "\x07" + std::string(kProblem) + "\r\n" + std::string(kNotWindowsBmp) + "\r\n";
  ASSERT_TRUE(run.WaitUntil([&] { return run.pipedOutput() == refusal; }));
  EXPECT_FALSE(run.WaitForExit(kStillWaiting));
  EXPECT_EQ(run.pipedOutput(), refusal);
  run.Send("\x1b[24~");
  ASSERT_TRUE(run.WaitForExit());
  EXPECT_EQ(run.exitStatus(), 0);
  EXPECT_EQ(run.pipedOutput(), refusal + "--Done--\r\n");
  // Nothing drawn at the terminal: only the account, on standard error.
  ExpectTerminalHandedBack(run,
                           {SlotLine(1, "A.BMP", "a.bmp", kNotWindowsBmp), DoneLine(dir.path())});
  EXPECT_TRUE(SameTerminalSettings(run.settingsBefore(), run.SettingsNow()));
}

// The keys are the bytes of standard input; at its end no wait waits any longer.
TEST(TerminalConsole, InputFromAPipeGivesOneByteAWaitAndNeverWaitsForTheTerminal) {
  TempDir dir;
  WriteRefusedBmp(dir / "a.bmp");
  WriteFourBitBmp(dir / "b.bmp");
  PtyOptions options;
  options.input = PtySide::Pipe;
  options.inputBytes = "k";  // ends the first wait; the second finds the end of input
  PtyRun run(dir.path(), options);
  ASSERT_TRUE(run.WaitForExit());
  EXPECT_EQ(run.exitStatus(), 0);
  EXPECT_EQ(run.screen().bells(), 2);
  EXPECT_NE(run.terminalBytes().find(std::string(kNotWindowsBmp)), std::string::npos);
  EXPECT_NE(run.terminalBytes().find("2 color (B/W) images."), std::string::npos);
  ExpectTerminalHandedBack(run,
                           {SlotLine(1, "A.BMP", "a.bmp", kNotWindowsBmp),
                            SlotLine(2, "B.BMP", "b.bmp", kNotTwoColour), DoneLine(dir.path())});
}

// Pixels use braille only where the locale says the terminal takes UTF-8.
TEST(TerminalConsole, IconPixelsShowAsAsciiWithoutUtf8) {
  for (const std::string locale : {"C", "C.UTF-8"}) {
    SCOPED_TRACE(locale);
    TempDir dir;
    WriteFile(dir / "icon.bmp", BuildIconBmp(DistinctPicture(7)));
    PtyOptions options;
    options.locale = locale;
    PtyRun run(dir.path(), options);
    ASSERT_TRUE(run.WaitForExit());
    EXPECT_EQ(run.exitStatus(), 0);
    const std::string& bytes = run.terminalBytes();
    const bool anyNonAscii = std::any_of(
        bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    EXPECT_EQ(anyNonAscii, locale == "C.UTF-8");
    EXPECT_NE(bytes.find("--Done--"), std::string::npos);
    ExpectTerminalHandedBack(run, {SlotLine(1, "ICON.BMP", "icon.bmp"), DoneLine(dir.path())});
  }
}

TEST(TerminalConsole, SmallTerminalSeesTheCanvasCutNeverWrapped) {
  TempDir dir;
  WriteRefusedBmp(dir / "a.bmp");
  PtyOptions options;
  options.columns = 40;
  options.rows = 10;
  PtyRun run(dir.path(), options);
  ASSERT_TRUE(run.WaitForText(kNotWindowsBmp.substr(0, 40)));
  EXPECT_EQ(run.screen().Row(1), kProblem.substr(0, 40));
  EXPECT_EQ(run.screen().Row(3), "");
  EXPECT_EQ(run.screen().writesPastLastColumn(), 0);
  run.Send("x");
  ASSERT_TRUE(run.WaitForExit());
  // Only the account, ordinary text on the user's screen, wraps.
  ExpectTerminalHandedBack(run,
                           {SlotLine(1, "A.BMP", "a.bmp", kNotWindowsBmp), DoneLine(dir.path())});
}

// Flow control is off while the program holds the terminal: Ctrl-S and Ctrl-Q are keys, and
// Ctrl-S does not freeze the output.
TEST(TerminalConsole, CtrlSAndCtrlQEachEndOneWait) {
  TempDir dir;
  WriteRefusedBmp(dir / "a.bmp");
  WriteFourBitBmp(dir / "b.bmp");
  PtyRun run(dir.path());
  ASSERT_TRUE(run.WaitForText(kNotWindowsBmp));
  run.Send("\x13");  // Ctrl-S
  ASSERT_TRUE(run.WaitForText(kNotTwoColour));
  EXPECT_FALSE(run.WaitForExit(kStillWaiting));
  run.Send("\x11");  // Ctrl-Q
  ASSERT_TRUE(run.WaitForExit());
  EXPECT_EQ(run.exitStatus(), 0);
  ExpectTerminalHandedBack(run,
                           {SlotLine(1, "A.BMP", "a.bmp", kNotWindowsBmp),
                            SlotLine(2, "B.BMP", "b.bmp", kNotTwoColour), DoneLine(dir.path())});
  EXPECT_NE(run.settingsBefore().c_iflag & IXON, 0u);  // and it is back on
}

// A terminal that cannot address its cursor gets exactly the bytes a pipe gets (the terminal
// only turns each LF into CR LF), and no account; keys still come from the terminal.
// The slots of a refused file take what the screen showed: the start of the two message lines
// where the screen is drawn, nothing where the run's output is plain lines. The same icons give
// different font files at a terminal and piped.
TEST(TerminalConsole, ARefusedFilesSlotHoldsTheMessageOnlyWhereTheScreenIsDrawn) {
  const auto bigSlotOne = [](PtyOptions options) {
    TempDir dir;
    WriteRefusedBmp(dir / "a.bmp");
    options.input = PtySide::Pipe;
    options.inputBytes = "x";  // the refusal's key
    PtyRun run(dir.path(), options);
    EXPECT_TRUE(run.WaitForExit());
    EXPECT_EQ(run.exitStatus(), 0);
    const std::vector<std::uint8_t> font = ReadFile(dir / "ZarnBig.fnt");
    EXPECT_EQ(font.size(), 6967u);
    // After the header and the block's width and height: the 576 pixel bytes of slot 1.
    return std::vector<std::uint8_t>(font.begin() + 11, font.begin() + 11 + 576);
  };
  const auto litBytes = [](const std::vector<std::uint8_t>& pixels) {
    return std::count_if(pixels.begin(), pixels.end(), [](std::uint8_t b) { return b != 0; });
  };
  EXPECT_GT(litBytes(bigSlotOne(PtyOptions{})), 0);
  PtyOptions dumb;
  dumb.term = "dumb";
  EXPECT_EQ(litBytes(bigSlotOne(dumb)), 0);
  PtyOptions piped;
  piped.output = PtySide::Pipe;
  EXPECT_EQ(litBytes(bigSlotOne(piped)), 0);
}

TEST(TerminalConsole, TerminalWithoutCursorAddressingGetsThePipedBytes) {
  TempDir types;
  const bool compiled = CompileTerminalType(
      types.path(),
      "nocup|a terminal without cursor addressing,\n\tam, cols#80, bel=^G, cr=\\r,\n");
  const auto runIn = [](const TempDir& dir, PtyOptions options) {
    WriteRefusedBmp(dir / "a.bmp");
    WriteFile(dir / "icon.bmp", BuildIconBmp(DistinctPicture(3)));
    PtyRun run(dir.path(), options);
    EXPECT_TRUE(run.WaitUntil([&] {
      return run.screen().Contains(kNotWindowsBmp) ||
             run.pipedOutput().find(kNotWindowsBmp) != std::string::npos;
    }));
    EXPECT_FALSE(run.WaitForExit(kStillWaiting));
    run.Send("x");
    EXPECT_TRUE(run.WaitForExit());
    EXPECT_EQ(run.exitStatus(), 0);
    EXPECT_TRUE(SameTerminalSettings(run.settingsBefore(), run.SettingsNow()));
    return std::pair{run.pipedOutput(), run.terminalBytes()};
  };
  // One directory for every run, so that each account names the same place.
  TempDir dir;
  PtyOptions piped;
  piped.output = PtySide::Pipe;
  const auto [pipeBytes, pipedTerminal] = runIn(dir, piped);
  ASSERT_NE(pipeBytes.find("--Done--"), std::string::npos);
  // Standard output keeps the run's own bytes; the account comes on standard error, here the
  // terminal, broken to its width.
  const std::string before = "BEFORE THE RUN\r\n";
  const std::string account =
      "slot  1  A.BMP         a.bmp  refused: I can only process Window BMP "
      "style\r\n    pictures.\r\nslot  2  ICON.BMP      icon.bmp\r\n";
  ASSERT_EQ(pipedTerminal.substr(0, before.size() + account.size()), before + account);
  EXPECT_EQ(pipedTerminal.substr(before.size() + account.size()),
            "--Done--  ZarnBig.fnt and ZarnSmal.fnt written in " +
                std::filesystem::canonical(dir.path()).string() + "\r\n");
  std::string expected = before;
  for (const char c : pipeBytes) {
    expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
  }
  expected += pipedTerminal.substr(before.size());

  std::vector<std::pair<std::string, PtyOptions>> cases;
  cases.emplace_back("dumb", PtyOptions{});
  cases.back().second.term = "dumb";
  if (compiled) {
    cases.emplace_back("a type without cup", PtyOptions{});
    cases.back().second.term = "nocup";
    cases.back().second.environment = {"TERMINFO=" + types.path().string()};
  } else {
    ADD_FAILURE() << "tic could not compile a terminal description";
  }
  for (const auto& [name, options] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(runIn(dir, options).second, expected);
  }
}

// The scripts' runner started with SIGINT and SIGQUIT ignored, as under nohup or in a CI job's
// background: the program still gets them as a user's shell gives them, so Ctrl-C typed at its
// key wait ends it (130), instead of doing nothing until the runner's time limit (124).
TEST(TerminalConsole, ScriptRunnerStartedWithSigintIgnoredStillPassesCtrlCOn) {
  TempDir dir;
  WriteRefusedBmp(dir / "a.bmp");
  ProcessOptions options;
  options.wrapper = {"/bin/sh", "-c", "trap '' INT QUIT; exec \"$@\"", "sh"};
  options.program = "/usr/bin/python3";
  options.arguments = {PTY_RUN_SCRIPT, (dir / "shown").string(), "\x03", BMPZARN_PATH};
  options.timeout = std::chrono::seconds(40);
  const ProcessResult result = RunProgram(dir.path(), options);
  EXPECT_EQ(result.exitStatus, 128 + SIGINT) << result.standardError;
  EXPECT_FALSE(result.timedOut);
}

}  // namespace
}  // namespace zarn::testing
