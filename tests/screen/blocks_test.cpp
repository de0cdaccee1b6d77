/*
 * Checks copying rectangles of pixels from a 640 by 200 screen canvas into a byte table and
 * drawing them back under five combining rules. A block is four header bytes, width then height
 * with the low byte first, followed by rows padded to whole bytes with the leftmost pixel in the
 * top bit. Slots count two-byte units, so slot n starts at byte 2n. Expected results come from
 * literal bytes, from direct reads of the canvas, or from a slow per-pixel model built with
 * BlockPixel and ApplyRule. Tests of refused calls also compare the storage or canvas with a copy
 * taken beforehand, since a refusal must change nothing.
 */
#include "screen/blocks.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "screen_test_helpers.h"
#include "support/raised_by.h"

namespace zarn {
namespace {

using screen_test::PatternedCanvas;
using screen_test::PixelAt;
using screen_test::SetPixel;
using testing::RaisedBy;

// Room for one 64 by 72 block: 4 header bytes plus 72 rows of 8 bytes.
constexpr std::size_t kBigSlotBytes = 580;
// Twelve such blocks end to end, 6960 bytes, so valid slots run from 0 to 3479 and slot 3480 is
// exactly the end.
constexpr std::size_t kBigTableBytes = 12 * kBigSlotBytes;

// A nonzero fill lets a test tell bytes that a capture wrote from bytes it left alone.
std::vector<std::uint8_t> Table(std::size_t bytes, std::uint8_t fill = 0) {
  return std::vector<std::uint8_t>(bytes, fill);
}

// Takes the row stride from the block's own width but checks neither row nor column. Columns past
// the width still read padding bits while they stay within the row's last byte, which the capture
// test uses. For width 12 the stride is 2, so row 1, column 9 is byte 7, mask 0x40.
bool BlockPixel(const std::uint8_t* block, int row, int column) {
  const int width = block[0] | (block[1] << 8);
  const int rowBytes = (width + 7) / 8;
  return (block[4 + row * rowBytes + column / 8] & (0x80 >> (column % 8))) != 0;
}

// A block of the given shape whose rows, padding bits included, are irregular.
std::vector<std::uint8_t> PatternedBlock(int width, int height, std::uint32_t seed) {
  const int rowBytes = (width + 7) / 8;
  std::vector<std::uint8_t> block(4 + static_cast<std::size_t>(rowBytes * height));
  block[0] = static_cast<std::uint8_t>(width);
  block[1] = static_cast<std::uint8_t>(width >> 8);
  block[2] = static_cast<std::uint8_t>(height);
  block[3] = static_cast<std::uint8_t>(height >> 8);
  for (std::size_t i = 4; i < block.size(); ++i) {
    // The multiply and add wrap as unsigned arithmetic, so the same seed gives the same block. The
    // data comes from bits 16 to 23 because the low bits of such a generator repeat after short
    // periods.
    seed = seed * 1103515245u + 12345u;
    block[i] = static_cast<std::uint8_t>(seed >> 16);
  }
  return block;
}

// Works on one pixel at a time as the reference for PlaceBlock. The two copy rules ignore the
// screen pixel; the other three depend on both.
bool ApplyRule(CombiningRule rule, bool screen, bool block) {
  switch (rule) {
    case CombiningRule::Or: return screen || block;
    case CombiningRule::And: return screen && block;
    case CombiningRule::InvertedCopy: return !block;
    case CombiningRule::Copy: return block;
    case CombiningRule::Xor: return screen != block;
  }
  // Reached only for a value outside the five cases, which leaves the pixel as it was.
  return screen;
}

TEST(CaptureBlock, AlignedIconCaptureHoldsTheScreenBytesInEitherCornerOrder) {
  const ScreenCanvas canvas = PatternedCanvas();
  auto forward = Table(kBigSlotBytes);
  auto backward = Table(kBigSlotBytes);
  CaptureBlock(canvas, 0, 0, 63, 71, forward, 0);
  CaptureBlock(canvas, 63, 71, 0, 0, backward, 0);
  EXPECT_EQ(forward, backward);
  EXPECT_EQ(std::vector<std::uint8_t>(forward.begin(), forward.begin() + 4),
            (std::vector<std::uint8_t>{0x40, 0x00, 0x48, 0x00}));
  // With the left edge at column 0 and a width of 64, no shifting or masking is involved, so each
  // block row must equal the first eight bytes of its screen row.
  for (int r = 0; r < 72; ++r) {
    for (int k = 0; k < 8; ++k) {
      ASSERT_EQ(forward[4 + 8 * r + k], canvas.image[RowOffsetBytes(r) + k])
          << "row " << r << " byte " << k;
    }
  }
  // Only the vertical corners are swapped here, which shows that each axis is ordered on its own
  // and not the two corners as a pair.
  auto mixed = Table(kBigSlotBytes);
  CaptureBlock(canvas, 0, 71, 63, 0, mixed, 0);
  EXPECT_EQ(mixed, forward);
}

TEST(CaptureBlock, SinglePixelGivesFiveBytesAndLeavesTheRestOfTheTable) {
  for (bool lit : {true, false}) {
    ScreenCanvas canvas = PatternedCanvas();
    // 0x7F clears only the top bit, the pixel at column 0, and leaves its seven neighbours lit. A
    // capture that failed to mask them would store 0x7F instead of 0x00.
    canvas.image[0] = lit ? 0xFF : 0x7F;
    auto table = Table(8, 0xAA);
    // Slot 1 starts at byte 2, so the five bytes fill positions 2 to 6 and the filler at 0, 1 and
    // 7 must survive.
    CaptureBlock(canvas, 0, 0, 0, 0, table, 1);
    EXPECT_EQ(table,
              (std::vector<std::uint8_t>{0xAA, 0xAA, 0x01, 0x00, 0x01, 0x00,
                                         static_cast<std::uint8_t>(lit ? 0x80 : 0x00), 0xAA}));
  }
}

TEST(CaptureBlock, LastRowByteIsMaskedToTheWidth) {
  ScreenCanvas canvas = PatternedCanvas();
  canvas.image.fill(0xFF);
  auto table = Table(4 + 2 * 3);
  // Columns 3 to 14 make 12 pixels, hence two bytes per row. On a fully lit screen the second byte
  // keeps only its top four bits, 0xF0.
  CaptureBlock(canvas, 3, 5, 14, 7, table, 0);
  EXPECT_EQ(table, (std::vector<std::uint8_t>{0x0C, 0x00, 0x03, 0x00, 0xFF, 0xF0, 0xFF, 0xF0, 0xFF,
                                              0xF0}));
}

// Each captured bit is the screen pixel at its place; beyond the screen it is unlit.
TEST(CaptureBlock, BitsMatchThePixelsForAnyLeftEdgeIncludingOffScreen) {
  const ScreenCanvas canvas = PatternedCanvas(99);
  const int lefts[] = {-20, -3, 0, 1, 5, 7, 8, 100, 630, 635, 639};
  const int widths[] = {1, 7, 8, 9, 15, 20, 64};
  const std::pair<int, int> rowRanges[] = {{0, 2}, {97, 99}, {-2, 1}, {198, 201}};
  // The largest case, 64 pixels by 4 rows, needs 36 bytes; the other 16 are spare.
  std::vector<std::uint8_t> table(4 + 8 * 4 + 16);
  for (int left : lefts) {
    for (int width : widths) {
      for (const auto& [top, bottom] : rowRanges) {
        // Refilled for every case so that bits left from an earlier capture cannot pass as fresh
        // ones, and so that padding must be actively cleared.
        std::fill(table.begin(), table.end(), 0x55);
        CaptureBlock(canvas, static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                     static_cast<std::int16_t>(left + width - 1), static_cast<std::int16_t>(bottom),
                     table, 0);
        const int rowBytes = (width + 7) / 8;
        for (int r = 0; r <= bottom - top; ++r) {
          // Runs to the end of the last byte rather than to the width, so padding bits are checked
          // to be zero as well.
          for (int c = 0; c < 8 * rowBytes; ++c) {
            const bool expected = c < width && PixelAt(canvas, left + c, top + r);
            ASSERT_EQ(BlockPixel(table.data(), r, c), expected)
                << "left " << left << " width " << width << " top " << top << " row " << r
                << " column " << c;
          }
        }
      }
    }
  }
}

TEST(CaptureBlock, RoomAndSlotBoundaries) {
  struct Case {
    std::size_t tableBytes;
    std::int32_t slot;
    std::optional<ErrorNumber> error;
  };
  // The 64 by 72 capture needs 580 bytes. Slot 3190 starts at byte 6380 and just fits; one slot
  // later leaves 578. A slot from 0 up to and including the table's end gives an illegal call when
  // room is short, while a negative slot or one past the end is a subscript error. The two extreme
  // values would overflow 32 bits if doubled before being checked.
  const Case cases[] = {
      {kBigTableBytes, 290 * 11, std::nullopt},                          // the last 580 bytes
      {kBigTableBytes, 290 * 11 + 1, ErrorNumber::IllegalFunctionCall},  // room 578
      {kBigTableBytes, 290 * 12, ErrorNumber::IllegalFunctionCall},      // exactly at the end
      {kBigTableBytes, 290 * 12 + 1, ErrorNumber::SubscriptOutOfRange},
      {kBigTableBytes, -1, ErrorNumber::SubscriptOutOfRange},
      {kBigTableBytes, INT32_MIN, ErrorNumber::SubscriptOutOfRange},
      {kBigTableBytes, INT32_MAX, ErrorNumber::SubscriptOutOfRange},
      {0, 0, ErrorNumber::IllegalFunctionCall},
      {0, 1, ErrorNumber::SubscriptOutOfRange},
  };
  const ScreenCanvas canvas = PatternedCanvas();
  for (const auto& c : cases) {
    auto storage = Table(c.tableBytes, 0x3C);
    const auto before = storage;
    BlockTable table = c.tableBytes == 0 ? BlockTable{} : BlockTable{storage};
    EXPECT_EQ(RaisedBy([&] { CaptureBlock(canvas, 0, 0, 63, 71, table, c.slot); }), c.error)
        << "size " << c.tableBytes << " slot " << c.slot;
    if (c.error) {
      EXPECT_EQ(storage, before) << "a failed capture writes nothing";
    } else {
      // The low byte of the width marks where the block begins, and the table's final byte must be
      // the last byte of screen row 71, so the block ends flush with the table.
      EXPECT_EQ(storage[2 * static_cast<std::size_t>(c.slot)], 0x40);
      EXPECT_EQ(storage.back(), canvas.image[RowOffsetBytes(71) + 7]);
    }
  }
}

TEST(CaptureBlock, HugeRectangleFailsWithoutOverflow) {
  const ScreenCanvas canvas = PatternedCanvas();
  auto storage = Table(64);
  const auto before = storage;
  // Each side spans 65536 pixels, which wraps to 0 in 16 bits and would then seem to fit the 64
  // bytes. The real need is 8192 bytes for each of 65536 rows.
  EXPECT_EQ(RaisedBy([&] { CaptureBlock(canvas, -32768, -32768, 32767, 32767, storage, 0); }),
            ErrorNumber::IllegalFunctionCall);
  EXPECT_EQ(storage, before);
}

TEST(Blocks, BothRefuseTheStartUpMode) {
  ScreenCanvas canvas;
  // Five bytes are exactly what an 8 by 1 block takes, so neither size nor position can be the
  // reason for the refusals below.
  auto storage = PatternedBlock(8, 1, 1);
  const auto before = storage;
  EXPECT_EQ(RaisedBy([&] { CaptureBlock(canvas, 0, 0, 7, 0, storage, 0); }),
            ErrorNumber::IllegalFunctionCall);
  EXPECT_EQ(storage, before);
  EXPECT_EQ(RaisedBy([&] { PlaceBlock(canvas, 0, 0, storage, 0, CombiningRule::Copy); }),
            ErrorNumber::IllegalFunctionCall);
  EXPECT_EQ(canvas.image, ScreenCanvas{}.image);
}

TEST(PlaceBlock, WholeBlockMustLieOnTheScreen) {
  const auto block = PatternedBlock(64, 1, 7);
  struct Case {
    std::int16_t x, y;
    bool fits;
  };
  // A block 64 wide and 1 high fits at x up to 576, where its last column is 639, and at y up to
  // 199. Nothing is clipped: one column too far refuses the whole block.
  const Case cases[] = {{576, 199, true}, {0, 0, true},   {577, 0, false},   {-1, 0, false},
                        {0, 200, false},  {0, -1, false}, {32767, 0, false}, {-32768, 5, false}};
  for (const auto& c : cases) {
    ScreenCanvas canvas = PatternedCanvas();
    const ScreenCanvas before = canvas;
    const auto error =
        RaisedBy([&] { PlaceBlock(canvas, c.x, c.y, block, 0, CombiningRule::Copy); });
    if (c.fits) {
      EXPECT_EQ(error, std::nullopt) << c.x << "," << c.y;
    } else {
      EXPECT_EQ(error, ErrorNumber::IllegalFunctionCall) << c.x << "," << c.y;
      EXPECT_EQ(canvas.image, before.image);
    }
  }
}

TEST(PlaceBlock, BlockMustLieInsideItsTableAndRuleMustBeKnown) {
  auto twoRows = PatternedBlock(64, 2, 3);
  // The full block is 20 bytes. Dropping the last byte leaves the header promising more data than
  // the table holds, and the three-byte table below cannot even hold a header.
  const std::vector<std::uint8_t> cutShort(twoRows.begin(), twoRows.end() - 1);
  const std::vector<std::uint8_t> headerOnly(twoRows.begin(), twoRows.begin() + 3);
  struct Case {
    std::vector<std::uint8_t> table;
    std::int32_t slot;
    CombiningRule rule;
    ErrorNumber error;
  };
  const Case cases[] = {
      {cutShort, 0, CombiningRule::Copy, ErrorNumber::IllegalFunctionCall},
      {headerOnly, 0, CombiningRule::Copy, ErrorNumber::IllegalFunctionCall},
      {{}, 0, CombiningRule::Copy, ErrorNumber::IllegalFunctionCall},
      {twoRows, static_cast<std::int32_t>(twoRows.size() / 2), CombiningRule::Copy,
       ErrorNumber::IllegalFunctionCall},  // room 0 at the table's end
      {twoRows, static_cast<std::int32_t>(twoRows.size() / 2 + 1), CombiningRule::Copy,
       ErrorNumber::SubscriptOutOfRange},
      {twoRows, -1, CombiningRule::Copy, ErrorNumber::SubscriptOutOfRange},
      {twoRows, 0, static_cast<CombiningRule>(5), ErrorNumber::IllegalFunctionCall},
      {twoRows, 0, static_cast<CombiningRule>(255), ErrorNumber::IllegalFunctionCall},
  };
  for (const auto& c : cases) {
    ScreenCanvas canvas = PatternedCanvas();
    const ScreenCanvas before = canvas;
    EXPECT_EQ(RaisedBy([&] { PlaceBlock(canvas, 8, 8, c.table, c.slot, c.rule); }), c.error)
        << "table " << c.table.size() << " slot " << c.slot;
    EXPECT_EQ(canvas.image, before.image);
  }
}

TEST(PlaceBlock, CopyAtOneHundredMatchesTheByteLayoutAndSparesTheNeighbours) {
  const std::array<std::uint8_t, 8> b = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF1};
  std::vector<std::uint8_t> block = {0x40, 0x00, 0x01, 0x00};
  block.insert(block.end(), b.begin(), b.end());
  for (int r : {0, 3, 35}) {
    ScreenCanvas canvas = PatternedCanvas(static_cast<std::uint32_t>(r));
    const ScreenCanvas before = canvas;
    PlaceBlock(canvas, 100, static_cast<std::int16_t>(r), block, 0, CombiningRule::Copy);
    ScreenCanvas expected = before;
    const std::size_t a = RowOffsetBytes(r);
    // Column 100 is bit 4 of byte 12, so each block byte straddles two screen bytes. The first
    // keeps its upper half, columns 96 to 99, and takes the upper half of b[0]. In between, 0x12
    // and 0x34 join to give 0x23 in byte 13.
    expected.image[a + 12] = static_cast<std::uint8_t>((before.image[a + 12] & 0xF0) | (b[0] >> 4));
    for (std::size_t i = 0; i < 7; ++i) {
      expected.image[a + 13 + i] =
          static_cast<std::uint8_t>(((b[i] & 0x0F) << 4) | (b[i + 1] >> 4));
    }
    // The ninth byte takes the last half of b[7] and keeps columns 164 to 167 from the screen.
    expected.image[a + 20] =
        static_cast<std::uint8_t>(((b[7] & 0x0F) << 4) | (before.image[a + 20] & 0x0F));
    EXPECT_EQ(canvas.image, expected.image) << "row " << r;
    for (int x : {96, 97, 98, 99, 164, 165, 166, 167}) {
      EXPECT_EQ(PixelAt(canvas, x, r), PixelAt(before, x, r)) << "column " << x;
    }
  }
}

// Every rule, every offset within a byte and widths up to three bytes, against a pixel-by-pixel
// reference. The blocks carry set padding bits, which must not reach the screen.
TEST(PlaceBlock, EveryRuleMatchesThePerPixelReference) {
  const CombiningRule rules[] = {CombiningRule::Or, CombiningRule::And, CombiningRule::InvertedCopy,
                                 CombiningRule::Copy, CombiningRule::Xor};
  for (CombiningRule rule : rules) {
    for (int xOffset = 0; xOffset < 16; ++xOffset) {
      for (int width = 1; width <= 20; ++width) {
        const auto seed = static_cast<std::uint32_t>(xOffset * 100 + width);
        const auto block = PatternedBlock(width, 3, seed);
        // The first two positions share the same offset within a byte, since 312 is a multiple of
        // 8. The third works back from the right edge, and at xOffset 15 the block ends exactly on
        // column 639.
        for (int x : {xOffset, 312 + xOffset, 640 - width - (15 - xOffset)}) {
          ScreenCanvas canvas = PatternedCanvas(seed);
          ScreenCanvas expected = canvas;
          const int y = 101;
          for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < width; ++c) {
              // Reading and writing the same canvas is sound because each pixel is visited once,
              // so the rule still sees its original value.
              SetPixel(
                  expected, x + c, y + r,
                  ApplyRule(rule, PixelAt(expected, x + c, y + r), BlockPixel(block.data(), r, c)));
            }
          }
          PlaceBlock(canvas, static_cast<std::int16_t>(x), y, block, 0, rule);
          ASSERT_EQ(canvas.image, expected.image)
              << "rule " << static_cast<int>(rule) << " x " << x << " width " << width;
        }
      }
    }
  }
}

TEST(PlaceBlock, XorTwiceRestoresTheScreen) {
  ScreenCanvas canvas = PatternedCanvas();
  const ScreenCanvas before = canvas;
  const auto block = PatternedBlock(37, 11, 5);
  PlaceBlock(canvas, 203, 17, block, 0, CombiningRule::Xor);
  // Without this check, a placement that did nothing would also pass the final comparison.
  EXPECT_NE(canvas.image, before.image);
  PlaceBlock(canvas, 203, 17, block, 0, CombiningRule::Xor);
  EXPECT_EQ(canvas.image, before.image);
}

TEST(Blocks, CaptureAndPlaceRoundTripTheRunsShapes) {
  const std::pair<int, int> shapes[] = {{64, 72}, {64, 36}, {64, 1}};
  for (const auto& [width, height] : shapes) {
    const ScreenCanvas source = PatternedCanvas(static_cast<std::uint32_t>(height));
    auto first = Table(4 + 8 * static_cast<std::size_t>(height));
    // The capture starts 3 pixels into a byte and the placement 5 pixels in, so the two calls
    // shift by different amounts and a matching second capture needs both to be right.
    CaptureBlock(source, 3, 5, static_cast<std::int16_t>(3 + width - 1),
                 static_cast<std::int16_t>(5 + height - 1), first, 0);
    ScreenCanvas target = PatternedCanvas(7);
    PlaceBlock(target, 301, 120, first, 0, CombiningRule::Copy);
    auto second = Table(first.size());
    CaptureBlock(target, 301, 120, static_cast<std::int16_t>(301 + width - 1),
                 static_cast<std::int16_t>(120 + height - 1), second, 0);
    EXPECT_EQ(first, second) << width << " x " << height;
  }
}

// The run's half-height copy: odd rows of the icon, one row block at a time.
TEST(Blocks, HalfHeightCopyHoldsTheOddRowsOfTheIcon) {
  ScreenCanvas canvas = PatternedCanvas(2024);
  // A 64 by 1 block takes 12 bytes, so the last 10 are never used.
  std::array<std::uint8_t, 22> rowBuffer{};
  for (int r = 0; r < 36; ++r) {
    CaptureBlock(canvas, 0, static_cast<std::int16_t>(2 * r + 1), 63,
                 static_cast<std::int16_t>(2 * r + 1), rowBuffer, 0);
    // Row 0 comes from icon row 1 and row 35 from row 71. Columns 100 to 163 do not overlap the
    // icon's 0 to 63, so rows already written cannot disturb rows still to be read.
    PlaceBlock(canvas, 100, static_cast<std::int16_t>(r), rowBuffer, 0, CombiningRule::Copy);
  }
  auto small = Table(292);
  auto big = Table(580);
  CaptureBlock(canvas, 100, 0, 163, 35, small, 0);
  CaptureBlock(canvas, 0, 0, 63, 71, big, 0);
  EXPECT_EQ(std::vector<std::uint8_t>(small.begin(), small.begin() + 4),
            (std::vector<std::uint8_t>{0x40, 0x00, 0x24, 0x00}));
  for (int r = 0; r < 36; ++r) {
    for (int k = 0; k < 8; ++k) {
      ASSERT_EQ(small[4 + 8 * r + k], big[4 + 8 * (2 * r + 1) + k]) << "row " << r << " byte " << k;
      const std::size_t a = RowOffsetBytes(r);
      // Rebuilds each byte from the screen: the lower half of one byte followed by the upper half
      // of the next, because column 100 falls in the middle of byte 12.
      ASSERT_EQ(small[4 + 8 * r + k], static_cast<std::uint8_t>((canvas.image[a + 12 + k] << 4) |
                                                                (canvas.image[a + 13 + k] >> 4)));
    }
  }
}

}  // namespace
}  // namespace zarn
