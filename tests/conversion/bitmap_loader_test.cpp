/*
 * Builds BMP files in memory, loads them as ICON.BMP from a temporary directory and compares the
 * whole canvas image with one computed in the test, so that a stray byte shows as well as a
 * missing one. Load writes the file and then calls LoadBitmap with the fixture's one screen and
 * one file table. Canvas, console output and key count carry over from one load to the next, so a
 * test with several files resets what it compares. Beside the picture, tests check the console
 * output, the keys read and that the file number is free again.
 */
#include "conversion/bitmap_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "screen/canvas.h"
#include "support/bmp_builder.h"
#include "support/recording_console.h"
#include "support/temp_dir.h"

namespace zarn {
namespace {

using testing::BmpFields;
using testing::BuildBmp;
using testing::RecordingConsole;
using testing::TempDir;
using testing::WriteFile;

// Twelve characters, the name filled up with four blanks; the load has to find the file written as
// ICON.BMP all the same.
constexpr char kName12[] = "ICON.BMP    ";
using Image = std::array<std::uint8_t, kScreenImageBytes>;

// Pixel bytes that differ from their neighbours and are never zero, so a shifted or missing
// byte shows.
std::vector<std::uint8_t> NumberedBytes(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Runs from 1 to 253 and starts again at byte 253. The period is no divisor of 80 or 4096, so
    // a shift by a whole screen line or a whole row shows too.
    bytes[i] = static_cast<std::uint8_t>(i % 253 + 1);
  }
  return bytes;
}

class LoadBitmapTest : public ::testing::Test {
 protected:
  // The body runs after all members are built, so screen_ may be used here although it is declared
  // further down.
  LoadBitmapTest() : cwd_(dir_.path()) { SelectGraphicsMode(screen_.canvas); }

  // The name passed on has no directory, so the file is found through the working directory that
  // cwd_ sets.
  void Load(const std::vector<std::uint8_t>& file) {
    WriteFile(dir_ / "ICON.BMP", file);
    LoadBitmap(screen_, files_, kName12);
  }

  // What the bell, the two lines and nothing else look like on standard output.
  static std::string RefusalOutput(RejectReason reason) {
    // The bell stays a literal of its own: a hex escape takes in every hex digit that follows it,
    // so text beginning with one would change the character.
    return "\x07" + std::string(kRefusalFirstLine) + "\r\n" +
           std::string(RejectReasonLine(reason)) + "\r\n";
  }

  // The order of the members matters: the directory must exist before cwd_ enters it and outlast
  // it, and console_ must be built before screen_, which is given it.
  TempDir dir_;
  testing::ScopedWorkingDirectory cwd_;
  RecordingConsole console_;
  Screen screen_{ScreenCanvas{}, console_};
  OpenFileTable files_;
};

TEST_F(LoadBitmapTest, IconRowsLandBottomFirstAtTheInterleavedRowOffsets) {
  const testing::IconPicture picture = testing::DistinctPicture(7);
  Load(testing::BuildIconBmp(picture));

  // Starts all zero, so the comparison also fails on bytes lit outside the 8 by 72 byte icon.
  Image expected{};
  for (int y = 0; y < 72; ++y) {
    for (int k = 0; k < 8; ++k) {
      expected[RowOffsetBytes(y) + static_cast<std::size_t>(k)] =
          picture[static_cast<std::size_t>(y)][static_cast<std::size_t>(k)];
    }
  }
  EXPECT_EQ(screen_.canvas.image, expected);
  EXPECT_EQ(console_.output, "");
  // A number left in use would stand in the way of the next icon, which is loaded under the same
  // one.
  EXPECT_FALSE(files_.files[kIconFileNumber].inUse);
}

// Two rows: the first in the file is row 1, the second row 0, each rowBytes long.
TEST_F(LoadBitmapTest, RowBytesFollowSixteenBitWidthArithmetic) {
  const struct {
    std::int16_t width;
    std::size_t rowBytes;
  } cases[] = {{0, 1}, {-6, 1}, {8, 1}, {-7, 0}, {-32767, 0}, {-32768, 4096}, {16, 2}, {9, 2}};
  // The table follows (width - 1) / 8 + 1 in signed 16-bit arithmetic, rounded toward zero, with a
  // negative result meaning no bytes. Width -6 gives -7 / 8 = 0, plus 1 is 1; width -7 gives -1 +
  // 1 = 0; width -32768 wraps to 32767 on the subtraction and gives 4095 + 1 = 4096.
  for (const auto& c : cases) {
    SCOPED_TRACE("width " + std::to_string(c.width));
    ClearScreen(screen_.canvas);
    BmpFields fields;
    // Going through the unsigned 16-bit type keeps a negative width from spreading its sign into
    // the upper half. That half is then filled with 7FFFh, so a loader that used all 32 bits would
    // get another row length.
    fields.width = static_cast<std::uint32_t>(static_cast<std::uint16_t>(c.width)) | 0x7FFF0000u;
    fields.height = 2;
    const std::vector<std::uint8_t> pixels = NumberedBytes(2 * 4096 + 16);
    Load(BuildBmp(fields, pixels));

    Image expected{};
    // Just the 4096-byte case reaches this cap; the second row still starts 4096 bytes on in the
    // file, so the bytes not stored must have been read.
    const std::size_t stored = std::min<std::size_t>(c.rowBytes, 639);
    for (std::size_t x = 0; x < stored; ++x) {
      expected[RowOffsetBytes(1) + x] = pixels[x];
      expected[RowOffsetBytes(0) + x] = pixels[c.rowBytes + x];
    }
    EXPECT_EQ(screen_.canvas.image, expected);
  }
}

// One-byte rows; row y of the picture is file byte (height - 1 - y) of the pixel data.
TEST_F(LoadBitmapTest, RowCountFollowsSixteenBitHeightArithmetic) {
  const struct {
    std::int16_t height;
    int rowsRead;  // rows 0..rowsRead-1 exist; only those below 200 are stored
  } cases[] = {{0, 0}, {-1, 0}, {-32767, 0}, {-32768, 32768}, {300, 300}, {3, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE("height " + std::to_string(c.height));
    ClearScreen(screen_.canvas);
    BmpFields fields;
    fields.width = 8;
    fields.height = static_cast<std::uint32_t>(static_cast<std::uint16_t>(c.height)) | 0x00010000u;
    const std::vector<std::uint8_t> pixels = NumberedBytes(32768);
    Load(BuildBmp(fields, pixels));

    Image expected{};
    for (int y = 0; y < std::min(c.rowsRead, 200); ++y) {
      // With 300 rows the first 100 file bytes belong to rows 299 to 200 and are passed over; row
      // 199 gets byte 100 and row 0 byte 299.
      expected[RowOffsetBytes(y)] = pixels[static_cast<std::size_t>(c.rowsRead - 1 - y)];
    }
    EXPECT_EQ(screen_.canvas.image, expected);
    EXPECT_FALSE(files_.files[kIconFileNumber].inUse);
  }
}

TEST_F(LoadBitmapTest, ChecksRunInTheirOrderAndRefusalsShowTheirLines) {
  const std::vector<std::uint8_t> icon = testing::BuildIconBmp(testing::DistinctPicture(1));
  const auto withFields = [&](std::uint32_t infoSize, std::uint16_t bitsPerPixel,
                              std::array<char, 2> signature) {
    BmpFields fields;
    fields.infoSize = infoSize;
    fields.bitsPerPixel = bitsPerPixel;
    fields.signature = signature;
    // The pixels begin at byte 62, after 14 bytes of file header, 40 of info header and 8 for two
    // palette entries.
    return BuildBmp(fields, std::vector<std::uint8_t>(icon.begin() + 62, icon.end()));
  };
  const struct {
    const char* what;
    std::vector<std::uint8_t> file;
    std::optional<RejectReason> refused;
  } cases[] = {
      {"info size 12", withFields(12, 1, {'B', 'M'}), RejectReason::NotWindowsBmp},
      {"size and signature wrong", withFields(12, 1, {'X', 'Y'}), RejectReason::NotWindowsBmp},
      {"four bits, no signature", withFields(40, 4, {0, 0}), RejectReason::TooManyColours},
      {"eight bits", withFields(40, 8, {'B', 'M'}), RejectReason::TooManyColours},
      {"lower-case signature", withFields(40, 1, {'b', 'm'}), RejectReason::NotBmp},
      {"signature BA", withFields(40, 1, {'B', 'A'}), RejectReason::NotBmp},
      {"empty file", {}, RejectReason::NotWindowsBmp},
      {"bits per pixel 0", withFields(40, 0, {'B', 'M'}), std::nullopt},
      {"bits per pixel 8000h", withFields(40, 0x8000, {'B', 'M'}), std::nullopt},
      {"info size 65,576", withFields(65576, 1, {'B', 'M'}), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearScreen(screen_.canvas);
    console_.output.clear();
    // Two keys are on offer, so a wait that took more than one would show in the count.
    console_.keys = {'k', 'x'};
    console_.keysRead = 0;
    Load(c.file);
    if (c.refused) {
      EXPECT_EQ(console_.output, RefusalOutput(*c.refused));
      EXPECT_EQ(console_.keysRead, 1);  // exactly one key used up
      EXPECT_EQ(screen_.canvas.image, Image{});
    } else {
      EXPECT_EQ(console_.output, "");
      EXPECT_EQ(console_.keysRead, 0);
      // Row 71 is the bottom row and comes first in the file, so its first byte is the first pixel
      // byte.
      EXPECT_EQ(screen_.canvas.image[RowOffsetBytes(71)], icon[62]);  // drawn
    }
    EXPECT_FALSE(files_.files[kIconFileNumber].inUse);
  }
}

TEST_F(LoadBitmapTest, RefusalAtTheConsoleDrawsBothLinesAtRowsOneAndTwo) {
  // A console made with true has the refusal text drawn on the canvas, and its output receives
  // just the bell. It needs a screen of its own, whose graphics mode the fixture has not set.
  RecordingConsole console(true);
  Screen screen{ScreenCanvas{}, console};
  SelectGraphicsMode(screen.canvas);
  console.keys = {' '};
  WriteFile(dir_ / "ICON.BMP", {});
  LoadBitmap(screen, files_, kName12);

  ScreenCanvas expected;
  SelectGraphicsMode(expected);
  // The expected picture comes from the same drawing calls in the same order, as the second line's
  // row depends on the first having been drawn.
  DrawTextLine(expected, kRefusalFirstLine);
  DrawTextLine(expected, RejectReasonLine(RejectReason::NotWindowsBmp));
  EXPECT_EQ(screen.canvas.image, expected.image);
  EXPECT_EQ(console.output, "\x07");
  EXPECT_EQ(console.keysRead, 1);
}

// Without a key to read (standard input at its end) the wait ends and the run goes on.
TEST_F(LoadBitmapTest, RefusalWithInputAtItsEndReturnsNormally) {
  console_.keys.clear();
  Load({'n', 'o', 't', ' ', 'a', ' ', 'b', 'm', 'p'});
  EXPECT_EQ(console_.output, RefusalOutput(RejectReason::NotWindowsBmp));
  EXPECT_FALSE(files_.files[kIconFileNumber].inUse);
  Load(testing::BuildIconBmp(testing::DistinctPicture(2)));  // number 1 is free again
  EXPECT_NE(screen_.canvas.image, Image{});
}

TEST_F(LoadBitmapTest, FileEndingInsideItsRowsLeavesTheRestUnlit) {
  const testing::IconPicture picture = testing::DistinctPicture(3);
  std::vector<std::uint8_t> file = testing::BuildIconBmp(picture);
  file.resize(62 + 10 * 8 + 3);  // rows 71..62 whole, three bytes of row 61
  Load(file);

  Image expected{};
  for (int y = 61; y < 72; ++y) {
    // Row 61 has the three bytes the file still held, the rows below it all eight; the short file
    // is drawn as far as it goes.
    for (std::size_t k = 0; k < (y == 61 ? 3u : 8u); ++k) {
      expected[RowOffsetBytes(y) + k] = picture[static_cast<std::size_t>(y)][k];
    }
  }
  EXPECT_EQ(screen_.canvas.image, expected);
}

TEST_F(LoadBitmapTest, PixelOffsetFieldAndPaletteAreIgnored) {
  const testing::IconPicture picture = testing::DistinctPicture(4);
  const std::vector<std::uint8_t> plain = testing::BuildIconBmp(picture);
  BmpFields fields;
  // Followed literally, this offset would skip 68 bytes beyond byte 62, where the rows really
  // begin, and shift the picture by eight and a half rows.
  fields.pixelOffset = 130;
  fields.palette = {0x00FFFFFFu, 0};  // entry 0 white, entry 1 black
  Load(BuildBmp(fields, std::vector<std::uint8_t>(plain.begin() + 62, plain.end())));
  const Image fromOddFile = screen_.canvas.image;

  // Without clearing, the second load could pass on what the first one left on the canvas.
  ClearScreen(screen_.canvas);
  Load(plain);
  EXPECT_EQ(fromOddFile, screen_.canvas.image);
}

// Rows wider than the 80 bytes of a screen line run on into the lines below in the same bank;
// bytes past 638 of a row are read but not stored.
TEST_F(LoadBitmapTest, WideRowsRunIntoTheLinesBelowUpToByte638) {
  BmpFields fields;
  fields.width = 8 * 700;  // 700 bytes a row
  fields.height = 1;
  const std::vector<std::uint8_t> pixels = NumberedBytes(700);
  Load(BuildBmp(fields, pixels));
  Image expected{};
  // Byte 638 is 7 * 80 + 78, so the single row reaches into the eighth line of its bank, and the
  // last 61 of its 700 bytes are dropped.
  for (std::size_t x = 0; x < 639; ++x) {
    expected[x] = pixels[x];
  }
  EXPECT_EQ(screen_.canvas.image, expected);
}

}  // namespace
}  // namespace zarn
