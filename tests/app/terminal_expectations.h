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

// The report line as the canvas showed it on its second text row.
inline std::string ReportLineShown(const PtyRun& run) {
  return run.screen().Row(2).substr(0, 61);
}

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

inline void ExpectTerminalHandedBack(const PtyRun& run, const std::vector<std::string>& account) {
  const TerminalEmulator& screen = run.screen();
  EXPECT_FALSE(screen.alternateScreen());
  EXPECT_TRUE(screen.cursorVisible());
  EXPECT_TRUE(screen.autoWrap());
  std::vector<std::string> rows = {"BEFORE THE RUN"};
  const auto width = static_cast<std::size_t>(screen.columns());
  for (const std::string& line : account) {
    for (std::size_t from = 0; from == 0 || from < line.size(); from += width) {
      std::string part = line.substr(from, width);
      part.erase(part.find_last_not_of(' ') + 1);
      rows.push_back(part);
    }
  }
  for (int row = 1; row <= screen.rows(); ++row) {
    const auto at = static_cast<std::size_t>(row - 1);
    EXPECT_EQ(screen.Row(row), at < rows.size() ? rows[at] : "") << "row " << row;
  }
  EXPECT_TRUE(SameTerminalSettings(run.settingsBefore(), run.SettingsNow()));
}

}  // namespace zarn::testing
