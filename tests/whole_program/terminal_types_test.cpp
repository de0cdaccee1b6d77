// The same run at terminals of other types: what reaches the screen is the xterm run's, whatever
// padding or character set the type's description has.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/bmp_builder.h"
#include "support/pty_harness.h"
#include "support/temp_dir.h"
#include "whole_program/terminal_expectations.h"

namespace zarn::testing {
namespace {

struct ShownRun {
  std::vector<std::string> atPrompt;  // the screen while the report waits for its key
  std::vector<std::string> afterwards;
  std::string bytes;
};

std::vector<std::string> Rows(const TerminalEmulator& screen) {
  std::vector<std::string> rows;
  for (int row = 1; row <= screen.rows(); ++row) {
    rows.push_back(screen.Row(row));
  }
  return rows;
}

// Thirteen icons: the canvas shows the last one's pixels, with the report and its prompt drawn
// over them, then the account.
ShownRun RunThirteenIcons(const PtyOptions& options) {
  TempDir dir;
  for (int i = 0; i < 13; ++i) {
    WriteFile(dir / ("icon" + std::to_string(10 + i) + ".bmp"),
              BuildIconBmp(DistinctPicture(static_cast<std::uint8_t>(i))));
  }
  PtyRun run(dir.path(), options);
  ShownRun shown;
  EXPECT_TRUE(run.WaitForText(kPrompt));
  // A key pressed before the pause after the prompt is over is dropped.
  EXPECT_FALSE(run.WaitForExit(std::chrono::milliseconds{400}));
  shown.atPrompt = Rows(run.screen());
  run.Send(" ");
  EXPECT_TRUE(run.WaitForExit());
  EXPECT_EQ(run.exitStatus(), 5);
  // A type without an alternate screen has the screen cleared under the account: the rows
  // after the line shown before the run are compared.
  shown.afterwards = Rows(run.screen());
  if (shown.afterwards.front() == "BEFORE THE RUN") {
    shown.afterwards.erase(shown.afterwards.begin());
  }
  while (!shown.afterwards.empty() && shown.afterwards.back().empty()) {
    shown.afterwards.pop_back();
  }
  shown.bytes = run.terminalBytes();
  EXPECT_FALSE(run.screen().alternateScreen());
  EXPECT_TRUE(SameTerminalSettings(run.settingsBefore(), run.SettingsNow()));
  return shown;
}

// Compiled from the installed descriptions into a directory of the test's own.
bool CompileInstalledTypes(const TempDir& types, const std::vector<std::string>& names) {
  const std::string source = (types / "installed.src").string();
  std::string command = "true";
  for (const std::string& name : names) {
    command += " && infocmp -x " + name + " >> '" + source + "' 2>/dev/null";
  }
  command += " && tic -x -o '" + types.path().string() + "' '" + source + "' 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

// vt100 and vt102 pad their cursor moves and clears ("$<5>", "$<50>"); the padding must never
// reach the screen as text, nor shift what is drawn.
TEST(TerminalTypes, PaddedTypesShowWhatXtermShows) {
  TempDir types;
  ASSERT_TRUE(CompileInstalledTypes(types, {"vt100", "vt102"}))
      << "infocmp or tic could not give vt100 and vt102";
  ASSERT_TRUE(CompileTerminalType(types.path(),
                                  "padcup|xterm with padded cursor moves,\n"
                                  "\tcup=\\E[%i%p1%d;%p2%dH$<5>, clear=\\E[H\\E[2J$<50/>,\n"
                                  "\tuse=xterm,\n"))
      << "tic could not compile a terminal description";
  const ShownRun xterm = RunThirteenIcons(PtyOptions{});
  for (const std::string type : {"vt100", "vt102", "padcup"}) {
    SCOPED_TRACE(type);
    PtyOptions options;
    options.term = type;
    options.environment = {"TERMINFO=" + types.path().string()};
    const ShownRun shown = RunThirteenIcons(options);
    EXPECT_EQ(shown.atPrompt, xterm.atPrompt);
    EXPECT_EQ(shown.afterwards, xterm.afterwards);
    EXPECT_EQ(shown.bytes.find("$<"), std::string::npos);
  }
}

// The Linux console's fonts have no braille: with a UTF-8 locale the pixels are block elements
// there, and only there; the text is the same.
TEST(TerminalTypes, TheLinuxConsoleGetsBlockElementsInsteadOfBraille) {
  const auto brailleIn = [](const std::string& bytes) {
    return bytes.find("\xe2\xa0") != std::string::npos ||
           bytes.find("\xe2\xa1") != std::string::npos ||
           bytes.find("\xe2\xa2") != std::string::npos ||
           bytes.find("\xe2\xa3") != std::string::npos;
  };
  const auto blocksIn = [](const std::string& bytes) {
    return bytes.find("\xe2\x96") != std::string::npos;  // U+2580 to U+25BF
  };
  const ShownRun xterm = RunThirteenIcons(PtyOptions{});
  EXPECT_TRUE(brailleIn(xterm.bytes));
  EXPECT_FALSE(blocksIn(xterm.bytes));
  PtyOptions options;
  options.term = "linux";
  const ShownRun console = RunThirteenIcons(options);
  EXPECT_FALSE(brailleIn(console.bytes));
  EXPECT_TRUE(blocksIn(console.bytes));
  EXPECT_EQ(console.atPrompt[1], xterm.atPrompt[1]);  // the report line
  EXPECT_EQ(console.afterwards, xterm.afterwards);
}

}  // namespace
}  // namespace zarn::testing
