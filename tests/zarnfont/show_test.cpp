// zarnfont show: piped, the text form that diff compares; at a terminal, braille dots that give
// back every pixel.
#include <gtest/gtest.h>

#include "support/bmp_builder.h"
#include "support/pty_harness.h"
#include "zarnfont/zarnfont_run.h"

namespace zarn {
namespace {

using testing::DistinctPicture;
using testing::IconPicture;
using testing::Lines;
using testing::RunZarnfont;
using testing::TempDir;

bool Lit(const IconPicture& picture, int x, int y) {
  return (picture[static_cast<std::size_t>(y)][static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1;
}

// Two icons converted by bmpzarn: slots 1 and 2 hold a and b.
void ConvertTwo(const TempDir& dir, const IconPicture& a, const IconPicture& b) {
  testing::WriteFile(dir / "a.bmp", testing::BuildIconBmp(a));
  testing::WriteFile(dir / "b.bmp", testing::BuildIconBmp(b));
  ASSERT_EQ(testing::RunProgram(dir.path()).exitStatus, 0);
}

TEST(ZarnfontShow, PipedEveryRowInFullAndStable) {
  const TempDir dir;
  const IconPicture a = DistinctPicture(3);
  const IconPicture b = DistinctPicture(90);
  ConvertTwo(dir, a, b);
  const auto result = RunZarnfont(dir.path(), {"show", "ZarnBig.fnt"});
  EXPECT_EQ(result.exitStatus, 0);
  const std::vector<std::string> lines = Lines(result.standardOutput);
  ASSERT_EQ(lines.size(), 2u * 73 + 10);
  EXPECT_EQ(lines[0], "ZarnBig.fnt slot 1: 64 x 72");
  EXPECT_EQ(lines[73], "ZarnBig.fnt slot 2: 64 x 72");
  EXPECT_EQ(lines[146], "ZarnBig.fnt slot 3: empty");
  for (int y = 0; y < 72; ++y) {
    std::string expectedA;
    std::string expectedB;
    for (int x = 0; x < 64; ++x) {
      expectedA += Lit(a, x, y) ? '#' : '.';
      expectedB += Lit(b, x, y) ? '#' : '.';
    }
    EXPECT_EQ(lines[static_cast<std::size_t>(1 + y)], expectedA) << "row " << y;
    EXPECT_EQ(lines[static_cast<std::size_t>(74 + y)], expectedB) << "row " << y;
  }
  EXPECT_EQ(RunZarnfont(dir.path(), {"show", "ZarnBig.fnt"}).standardOutput, result.standardOutput);
  // The same font in another directory, under the same name, as the documented diff compares.
  const TempDir other;
  testing::WriteFile(other / "ZarnBig.fnt", testing::ReadFile(dir / "ZarnBig.fnt"));
  EXPECT_EQ(RunZarnfont(other.path(), {"show", "ZarnBig.fnt"}).standardOutput,
            result.standardOutput);
}

// The braille dot for pixel (x, y) of a cell, as its bit above U+2800.
constexpr std::uint8_t kDot[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

TEST(ZarnfontShow, AtATerminalBrailleGivesBackEveryPixelSideBySide) {
  const TempDir dir;
  const IconPicture a = DistinctPicture(7);
  const IconPicture b = DistinctPicture(200);
  ConvertTwo(dir, a, b);
  testing::PtyOptions options;
  options.program = ZARNFONT_PATH;
  options.arguments = {"show", "ZarnBig.fnt"};
  options.columns = 100;
  options.rows = 200;
  options.shownBefore = "";
  testing::PtyRun run(dir.path(), options);
  ASSERT_TRUE(run.WaitForExit());
  EXPECT_EQ(run.exitStatus(), 0);
  const std::vector<std::string> lines = Lines(run.terminalBytes());
  // Three 32-column slots fit beside each other in 100 columns.
  ASSERT_GE(lines.size(), 21u);
  EXPECT_EQ(lines[0].rfind("ZarnBig.fnt: the big table", 0), 0u);
  EXPECT_EQ(lines[1].substr(0, 6), "slot 1");
  EXPECT_NE(lines[1].find("slot 2"), std::string::npos);
  EXPECT_NE(lines[1].find("slot 3 empty"), std::string::npos);
  EXPECT_EQ(lines[1].find("slot 4"), std::string::npos);
  // Decode slots 1 and 2 (each character three bytes, two columns between slots).
  for (int line = 0; line < 18; ++line) {
    std::string row = lines[static_cast<std::size_t>(2 + line)];
    if (!row.empty() && row.back() == '\r') {
      row.pop_back();
    }
    for (int slot = 0; slot < 2; ++slot) {
      const IconPicture& picture = slot == 0 ? a : b;
      for (int cell = 0; cell < 32; ++cell) {
        const std::size_t at = static_cast<std::size_t>(slot * (32 * 3 + 2) + cell * 3);
        ASSERT_LT(at + 2, row.size());
        const unsigned code =
            ((row[at] & 0x0F) << 12) | ((row[at + 1] & 0x3F) << 6) | (row[at + 2] & 0x3F);
        std::uint8_t expected = 0;
        for (int r = 0; r < 4; ++r) {
          for (int c = 0; c < 2; ++c) {
            if (Lit(picture, cell * 2 + c, line * 4 + r)) {
              expected |= kDot[r][c];
            }
          }
        }
        ASSERT_EQ(code, 0x2800u + expected) << "slot " << slot + 1 << " line " << line;
      }
    }
  }
}

// Without UTF-8 there are no braille cells: a terminal gets the piped text, line for line.
TEST(ZarnfontShow, AtATerminalWithoutUtf8TheLinesAreThePipedOnes) {
  const TempDir dir;
  ConvertTwo(dir, DistinctPicture(5), DistinctPicture(60));
  testing::PtyOptions options;
  options.program = ZARNFONT_PATH;
  options.arguments = {"show", "ZarnBig.fnt"};
  options.locale = "C";
  options.shownBefore = "";
  testing::PtyRun run(dir.path(), options);
  ASSERT_TRUE(run.WaitForExit());
  EXPECT_EQ(run.exitStatus(), 0);
  std::vector<std::string> shown = Lines(run.terminalBytes());
  for (std::string& line : shown) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
  }
  EXPECT_EQ(shown, Lines(RunZarnfont(dir.path(), {"show", "ZarnBig.fnt"}).standardOutput));
}

}  // namespace
}  // namespace zarn
