// The BMP forms decoded here rather than by the single-header decoder: RLE4 and RLE8 with their
// escapes, 2 bits a pixel, a palette picture with OS/2's 64-byte header; and run-length data
// cut short; and the checks in front of the other decoder.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "picture/picture_decoder.h"

namespace zarn::picture {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Colour = std::array<std::uint8_t, 3>;  // red, green, blue

constexpr Colour kWhite{255, 255, 255};
constexpr Colour kBlack{0, 0, 0};
constexpr Colour kRed{255, 0, 0};
constexpr Colour kBlue{0, 0, 255};

void Put(Bytes& bytes, std::uint32_t value, int width) {
  for (int k = 0; k < width; ++k) {
    bytes.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
  }
}

Bytes Bmp(std::uint32_t headerBytes, std::int32_t width, std::int32_t height,
          std::uint16_t bitsPerPixel, std::uint32_t compression, const std::vector<Colour>& palette,
          const Bytes& data) {
  Bytes bytes = {'B', 'M'};
  const auto offset = static_cast<std::uint32_t>(14 + headerBytes + 4 * palette.size());
  Put(bytes, offset + static_cast<std::uint32_t>(data.size()), 4);
  Put(bytes, 0, 4);
  Put(bytes, offset, 4);
  Put(bytes, headerBytes, 4);
  Put(bytes, static_cast<std::uint32_t>(width), 4);
  Put(bytes, static_cast<std::uint32_t>(height), 4);
  Put(bytes, 1, 2);
  Put(bytes, bitsPerPixel, 2);
  Put(bytes, compression, 4);
  bytes.resize(14 + headerBytes, 0);
  if (headerBytes >= 40) {  // the palette's entries, all there are
    bytes[46] = static_cast<std::uint8_t>(palette.size());
  }
  for (const Colour& colour : palette) {
    bytes.insert(bytes.end(), {colour[2], colour[1], colour[0], 0});
  }
  bytes.insert(bytes.end(), data.begin(), data.end());
  return bytes;
}

// The decoded picture, top row first, as colours.
std::vector<std::vector<Colour>> Colours(const Bytes& file) {
  const DecodedPicture decoded = DecodePicture(file);
  EXPECT_EQ(decoded.refusal, "");
  std::vector<std::vector<Colour>> rows;
  if (!decoded.refusal.empty()) {
    return rows;
  }
  EXPECT_EQ(decoded.picture.channels, 3);
  for (std::uint32_t y = 0; y < decoded.picture.heightPx; ++y) {
    rows.emplace_back();
    for (std::uint32_t x = 0; x < decoded.picture.widthPx; ++x) {
      const std::uint8_t* p = decoded.picture.pixels.get() + (y * decoded.picture.widthPx + x) * 3;
      rows.back().push_back({p[0], p[1], p[2]});
    }
  }
  return rows;
}

TEST(BmpDecoding, RunLengthsWithTheirEscapes) {
  // Bottom row: a run of six alternating nibbles. Middle: three literal pixels, a move two to
  // the right, one pixel. Top: never reached before the end, so it keeps entry 0.
  const Bytes rle4 = {0x06, 0x10, 0x00, 0x00,              //
                      0x00, 0x03, 0x12, 0x10,              // literal 1 2 1, two bytes
                      0x00, 0x02, 0x02, 0x00, 0x01, 0x20,  // move, then one pixel of 2
                      0x00, 0x00, 0x00, 0x01};
  const std::vector<Colour> palette = {kWhite, kBlack, kRed};
  const std::vector<std::vector<Colour>> expected = {
      {kWhite, kWhite, kWhite, kWhite, kWhite, kWhite},
      {kBlack, kRed, kBlack, kWhite, kWhite, kRed},
      {kBlack, kWhite, kBlack, kWhite, kBlack, kWhite},
  };
  EXPECT_EQ(Colours(Bmp(40, 6, 3, 4, 2, palette, rle4)), expected);

  // The same picture as RLE8, with an odd literal padded to 16 bits.
  const Bytes rle8 = {0x01, 0x01, 0x01, 0x00, 0x01, 0x01, 0x01, 0x00, 0x01, 0x01,
                      0x01, 0x00, 0x00, 0x00,              //
                      0x00, 0x03, 0x01, 0x02, 0x01, 0x00,  //
                      0x00, 0x02, 0x02, 0x00, 0x01, 0x02, 0x00, 0x00, 0x00, 0x01};
  EXPECT_EQ(Colours(Bmp(40, 6, 3, 8, 1, palette, rle8)), expected);

  // Cut before its end: refused, not filled.
  const Bytes cut(rle8.begin(), rle8.begin() + 16);
  EXPECT_EQ(DecodePicture(Bmp(40, 6, 3, 8, 1, palette, cut)).refusal,
            "a BMP cut short (in its run-length data)");
}

TEST(BmpDecoding, TwoBitsAPixelAndAnOs2SecondHeader) {
  // Rows of 4 bytes, bottom first: 0 1 2 3 0, then 3 3 2 1 1.
  const Bytes twoBit = {0x1B, 0x00, 0x00, 0x00, 0xF9, 0x40, 0x00, 0x00};
  const std::vector<std::vector<Colour>> expected = {{kBlue, kBlue, kRed, kWhite, kWhite},
                                                     {kBlack, kWhite, kRed, kBlue, kBlack}};
  EXPECT_EQ(Colours(Bmp(40, 5, 2, 2, 0, {kBlack, kWhite, kRed, kBlue}, twoBit)), expected);
  // Top-down: the same bytes, the rows the other way up.
  EXPECT_EQ(Colours(Bmp(40, 5, -2, 2, 0, {kBlack, kWhite, kRed, kBlue}, twoBit)),
            (std::vector<std::vector<Colour>>{expected[1], expected[0]}));

  const Bytes oneBit = {0xA0, 0x00, 0x00, 0x00};
  EXPECT_EQ(Colours(Bmp(64, 3, 1, 1, 0, {kWhite, kBlack}, oneBit)),
            (std::vector<std::vector<Colour>>{{kBlack, kWhite, kBlack}}));
  // With more than 8 bits a pixel that header is not read.
  EXPECT_EQ(DecodePicture(Bmp(64, 1, 1, 24, 0, {}, {0, 0, 0, 0})).refusal,
            "a BMP with a 64-byte info header and more than 8 bits a pixel, not read");
}

// The forms the single-header decoder reads pass the checks before it: a top-down 24-bit
// picture is whole, and the same bytes one row short are cut short.
TEST(BmpDecoding, TopDownTwentyFourBitsIsWholeAndOneRowLessIsCutShort) {
  const Bytes rows = {0,   0, 255, 255, 255, 255, 0, 0,   // red, white, padding
                      255, 0, 0,   0,   0,   0,   0, 0};  // blue, black, padding
  EXPECT_EQ(Colours(Bmp(40, 2, -2, 24, 0, {}, rows)),
            (std::vector<std::vector<Colour>>{{kRed, kWhite}, {kBlue, kBlack}}));
  const Bytes short_(rows.begin(), rows.begin() + 12);
  EXPECT_EQ(DecodePicture(Bmp(40, 2, -2, 24, 0, {}, short_)).refusal, "a BMP cut short");
}

}  // namespace
}  // namespace zarn::picture
