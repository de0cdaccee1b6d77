/*
 * Runs the whole conversion in a temporary working directory and checks what it leaves: the
 * canvas, the font files, the run's account and, after an error, the file table. Expected pictures
 * are drawn with the same canvas calls and compared byte by byte. A recording console supplies the
 * keys and keeps what was shown.
 */
#include "conversion/conversion_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "conversion/bitmap_loader.h"
#include "screen/canvas.h"
#include "support/bmp_builder.h"
#include "support/raised_by.h"
#include "support/recording_console.h"
#include "support/temp_dir.h"

namespace zarn {
namespace {

using testing::RecordingConsole;
using testing::TempDir;

// Selects graphics mode before drawing, as the image is compared with one drawn in that mode.
ScreenCanvas CanvasWithLines(std::initializer_list<std::string_view> lines) {
  ScreenCanvas canvas;
  SelectGraphicsMode(canvas);
  for (const std::string_view line : lines) {
    DrawTextLine(canvas, line);
  }
  return canvas;
}

TEST(RunConversion, AtTheConsoleNoIconsShowsBothMessagesAndRingsOnce) {
  TempDir dir;
  const testing::ScopedWorkingDirectory cwd(dir.path());
  RecordingConsole console(true);
  Screen screen{ScreenCanvas{}, console};
  OpenFileTable files;
  RunAccount account;
  RunConversion(screen, files, account);
  EXPECT_TRUE(account.icons.empty());
  EXPECT_EQ(account.outcome, RunOutcome::NoIcons);

  ScreenCanvas expected = CanvasWithLines({"I couldent find any Icons!"});
  SetCursor(expected, 3, 57);
  DrawTextLine(expected, "--Done--");
  EXPECT_EQ(console.lastShown.image, expected.image);
  EXPECT_EQ(console.output, "\x07");
  EXPECT_EQ(console.graphicsEntered, 1);
  EXPECT_EQ(console.graphicsLeft, 1);
  // Graphics mode has been left by now, so the picture above is taken from the console's last
  // shown canvas.
  EXPECT_EQ(screen.canvas.mode, CanvasMode::StartUp);
  EXPECT_FALSE(std::filesystem::exists(dir / "ZarnBig.fnt"));
}

// Whatever the canvas shows after a refusal is what the slots receive: at the console, the
// start of the two message lines.
TEST(RunConversion, AtTheConsoleARefusedFilesSlotsHoldTheMessageCanvas) {
  TempDir dir;
  testing::WriteFile(dir / "a.bmp", {});
  const testing::ScopedWorkingDirectory cwd(dir.path());
  RecordingConsole console(true);
  // A refusal at the console waits for one key, which must be queued before the run.
  console.keys = {'\r'};
  Screen screen{ScreenCanvas{}, console};
  OpenFileTable files;
  RunAccount account;
  RunConversion(screen, files, account);
  EXPECT_EQ(console.keysRead, 1);
  ASSERT_EQ(account.icons.size(), 1u);
  EXPECT_EQ(account.icons[0].dosName, "A.BMP");
  EXPECT_EQ(account.icons[0].hostName, "a.bmp");
  EXPECT_EQ(account.icons[0].refusal, RejectReasonLine(RejectReason::NotWindowsBmp));
  EXPECT_EQ(account.outcome, RunOutcome::Done);

  const ScreenCanvas message =
      CanvasWithLines({kRefusalFirstLine, RejectReasonLine(RejectReason::NotWindowsBmp)});
  const auto big = testing::ReadFile(dir / "ZarnBig.fnt");
  const auto small = testing::ReadFile(dir / "ZarnSmal.fnt");
  // 7 leading bytes and twelve slots, each 4 bytes plus rows of 8: 7 + 12 * (4 + 8 * 72) = 6967,
  // and with 36 rows 3511.
  ASSERT_EQ(big.size(), 6967u);
  ASSERT_EQ(small.size(), 3511u);
  // Two little-endian words open the slot: 0x0040 = 64 pixels across, 0x0048 = 72 rows.
  EXPECT_EQ(std::vector<std::uint8_t>(big.begin() + 7, big.begin() + 11),
            (std::vector<std::uint8_t>{0x40, 0x00, 0x48, 0x00}));
  bool anyLit = false;
  for (int y = 0; y < 72; ++y) {
    for (int k = 0; k < 8; ++k) {
      const std::uint8_t shown = message.image[RowOffsetBytes(y) + static_cast<std::size_t>(k)];
      anyLit = anyLit || shown != 0;
      EXPECT_EQ(big[7 + 4 + 8 * static_cast<std::size_t>(y) + static_cast<std::size_t>(k)], shown)
          << "big row " << y << " byte " << k;
      // Only odd rows reach the small slot, at full width: row 1 becomes row 0, row 71 becomes row
      // 35.
      if (y % 2 == 1) {
        EXPECT_EQ(small[7 + 4 + 8 * static_cast<std::size_t>(y / 2) + static_cast<std::size_t>(k)],
                  shown)
            << "small row " << y / 2 << " byte " << k;
      }
    }
  }
  // Blank slots would match a blank canvas, so something must be lit.
  EXPECT_TRUE(anyLit);
}

// A thirteenth icon has no slot: the run stops before any save, with the listing's names still
// mapped in the file table.
TEST(RunConversion, AThirteenthIconRaisesIllegalFunctionCallBeforeAnySave) {
  TempDir dir;
  for (int i = 0; i < 13; ++i) {
    // Names I10 to I22 all have two digits, so name order is picture order and the thirteenth is
    // I22.BMP.
    testing::WriteFile(
        dir / ("I" + std::to_string(10 + i) + ".BMP"),
        testing::BuildIconBmp(testing::DistinctPicture(static_cast<std::uint8_t>(i))));
  }
  const testing::ScopedWorkingDirectory cwd(dir.path());
  RecordingConsole console;
  Screen screen{ScreenCanvas{}, console};
  OpenFileTable files;
  RunAccount account;
  EXPECT_EQ(testing::RaisedBy([&] { RunConversion(screen, files, account); }),
            ErrorNumber::IllegalFunctionCall);
  EXPECT_EQ(files.directory.entries.size(), 13u);  // the listing's names, mapped for the opens
  EXPECT_FALSE(std::filesystem::exists(dir / "ZarnBig.fnt"));
  // The icon that found no slot is noted, so the account can name it.
  ASSERT_EQ(account.icons.size(), 13u);
  EXPECT_EQ(account.icons[12].dosName, "I22.BMP");
  EXPECT_EQ(account.outcome, RunOutcome::Unfinished);
  // The thirteenth picture and its half-height copy are on the canvas.
  const testing::IconPicture last = testing::DistinctPicture(12);
  EXPECT_EQ(screen.canvas.image[RowOffsetBytes(71)], last[71][0]);
  // Row 35 of the copy comes from row 71 (2 * 35 + 1). The copy starts halfway into byte 12, so a
  // first picture byte of 0xA5 would leave 0xA in the low half there.
  EXPECT_EQ(screen.canvas.image[RowOffsetBytes(35) + 12] & 0x0F, last[71][0] >> 4);
}

}  // namespace
}  // namespace zarn
