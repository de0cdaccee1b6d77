// What the user's terminal must look like once a run has handed it back: the line the shell
// showed before the run, then the run's account (wrapped as the terminal wraps it), nothing else.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/pty_harness.h"

namespace zarn::testing {

inline std::string SlotLine(int slot, std::string_view dosName, std::string_view hostName,
                            std::string_view refusal = {}) {
  std::string line = (slot < 10 ? "slot  " : "slot ") + std::to_string(slot) + "  ";
  line += std::string(dosName) + std::string(dosName.size() < 12 ? 12 - dosName.size() : 0, ' ');
  line += "  " + std::string(hostName);
  if (!refusal.empty()) {
    line += "  refused: " + std::string(refusal);
  }
  return line;
}

// The lines for icon10.bmp, icon11.bmp, ... taken from slot firstSlot on; an icon past slot 12
// is named with no slot.
inline std::vector<std::string> NumberedIconLines(int firstSlot, int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    const std::string number = std::to_string(10 + i);
    const int slot = firstSlot + i;
    std::string line = SlotLine(slot, "ICON" + number + ".BMP", "icon" + number + ".bmp");
    if (slot > 12) {
      line.replace(0, 7, "no slot");
      line += "  only twelve icons fit";
    }
    lines.push_back(line);
  }
  return lines;
}

// The account's last line after thirteen icons.
inline constexpr std::string_view kEndedAtThirteenthIcon =
    "the run ended with Illegal function call at the 13th icon; no font file was written, the "
    "earlier ones are unchanged";

inline std::string DoneLine(const std::filesystem::path& directory) {
  return "--Done--  ZarnBig.fnt and ZarnSmal.fnt written in " +
         std::filesystem::canonical(directory).string();
}

// Compiles a terminal description (terminfo source) into directory, for a run with
// TERMINFO=directory. False when tic cannot.
inline bool CompileTerminalType(const std::filesystem::path& directory, std::string_view source) {
  const std::filesystem::path file = directory / "type.src";
  std::ofstream(file) << source;
  return std::system(
             ("tic -o '" + directory.string() + "' '" + file.string() + "' 2>/dev/null").c_str()) ==
         0;
}

inline std::string WithSingleBlanks(std::string_view text) {
  std::string single;
  for (const char c : text) {
    if (c != ' ' || single.empty() || single.back() != ' ') {
      single += c;
    }
  }
  return single;
}

// The account's lines may be broken at blanks, each later part indented: the rows, put back
// together, give the lines (blanks aside), so a word cut in two shows as a difference.
inline void ExpectTerminalHandedBack(const PtyRun& run, const std::vector<std::string>& account) {
  const TerminalEmulator& screen = run.screen();
  EXPECT_FALSE(screen.alternateScreen());
  EXPECT_TRUE(screen.cursorVisible());
  EXPECT_TRUE(screen.autoWrap());
  std::vector<std::string> expected = {"BEFORE THE RUN"};
  for (const std::string& line : account) {
    expected.push_back(WithSingleBlanks(line));
  }
  std::vector<std::string> shown;
  for (int row = 1; row <= screen.rows(); ++row) {
    const std::string text = screen.Row(row);
    if (text.rfind("    ", 0) == 0 && !shown.empty() && !shown.back().empty()) {
      shown.back() += WithSingleBlanks(text);
    } else {
      shown.push_back(WithSingleBlanks(text));
    }
  }
  while (!shown.empty() && shown.back().empty()) {
    shown.pop_back();
  }
  EXPECT_EQ(shown, expected);
  EXPECT_TRUE(SameTerminalSettings(run.settingsBefore(), run.SettingsNow()));
}

}  // namespace zarn::testing
