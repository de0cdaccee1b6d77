// The BMP forms decoded here rather than by the single-header decoder: RLE4 and RLE8 with their
// escapes, 2 bits a pixel, a palette picture with OS/2's 64-byte header, 16 to 32 bits under
// every header size with and without bit fields; and run-length data cut short, damaged masks,
// held JPEG or PNG streams; and the checks in front of the other decoder.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "picture/picture_decoder.h"
#include "support/bmp_builder.h"

namespace zarn::picture {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Colour = std::array<std::uint8_t, 3>;  // red, green, blue

constexpr Colour kWhite{255, 255, 255};
constexpr Colour kBlack{0, 0, 0};
constexpr Colour kRed{255, 0, 0};
constexpr Colour kBlue{0, 0, 255};

Bytes Bmp(std::uint32_t headerBytes, std::int32_t width, std::int32_t height,
          std::uint16_t bitsPerPixel, std::uint32_t compression, const std::vector<Colour>& palette,
          const Bytes& data, const std::vector<std::uint32_t>& masks = {}) {
  return testing::BuildPictureBmp(
      {headerBytes, width, height, bitsPerPixel, compression, palette, masks}, data);
}

// The decoded picture, top row first, as colours.
std::vector<std::vector<Colour>> Colours(const Bytes& file) {
  const DecodedPicture decoded = DecodePicture(file);
  EXPECT_EQ(decoded.refusal, "");
  std::vector<std::vector<Colour>> rows;
  if (!decoded.refusal.empty()) {
    return rows;
  }
  // With alpha, every pixel here is opaque.
  const std::uint8_t samples = decoded.picture.channels;
  EXPECT_TRUE(samples == 3 || samples == 4);
  for (std::uint32_t y = 0; y < decoded.picture.heightPx; ++y) {
    rows.emplace_back();
    for (std::uint32_t x = 0; x < decoded.picture.widthPx; ++x) {
      const std::uint8_t* p =
          decoded.picture.pixels.get() + (y * decoded.picture.widthPx + x) * samples;
      rows.back().push_back({p[0], p[1], p[2]});
      if (samples == 4) {
        EXPECT_EQ(p[3], 255);
      }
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
}

// One 2 x 2 picture (red, white over blue, black) at 16, 24 and 32 bits a pixel, with and
// without bit fields, under every kind of info header: each header size the single-header
// decoder knows, and those it does not (16 and 64, the second OS/2 form; 52 with its masks; and
// sizes between), up and down.
TEST(BmpDecoding, DirectColourUnderEveryHeaderSize) {
  struct Depth {
    const char* name;
    std::uint16_t bitsPerPixel;
    std::uint32_t compression;
    std::vector<std::uint32_t> masks;
    Bytes rows;  // bottom first
  };
  const std::vector<Depth> depths = {
      {"5-5-5", 16, 0, {}, {0x1F, 0x00, 0x00, 0x00, 0x00, 0x7C, 0xFF, 0x7F}},
      {"24", 24, 0, {}, {255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0}},
      {"32", 32, 0, {}, {255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 255, 255, 255, 0}},
      {"32 with alpha",
       32,
       0,
       {},
       {255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}},
      {"5-6-5 fields",
       16,
       3,
       {0xF800, 0x7E0, 0x1F},
       {0x1F, 0x00, 0x00, 0x00, 0x00, 0xF8, 0xFF, 0xFF}},
      {"32 fields",
       32,
       3,
       {0xFF, 0xFF00, 0xFF0000},
       {0, 0, 255, 0, 0, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0}},
  };
  const std::vector<std::vector<Colour>> expected = {{kRed, kWhite}, {kBlue, kBlack}};
  for (const std::uint32_t headerBytes : {12u, 16u, 20u, 40u, 52u, 56u, 64u, 100u, 108u, 124u}) {
    for (const Depth& depth : depths) {
      const bool noCompressionField = headerBytes < 20;
      if ((depth.compression != 0 && (noCompressionField || headerBytes == 64)) ||
          (headerBytes == 12 && depth.bitsPerPixel != 24)) {
        continue;
      }
      SCOPED_TRACE(std::to_string(headerBytes) + "-byte header, " + depth.name);
      EXPECT_EQ(Colours(Bmp(headerBytes, 2, 2, depth.bitsPerPixel, depth.compression, {},
                            depth.rows, depth.masks)),
                expected);
      if (headerBytes != 12) {
        const Bytes topDown[] = {
            Bytes(depth.rows.begin() + depth.rows.size() / 2, depth.rows.end()),
            Bytes(depth.rows.begin(), depth.rows.begin() + depth.rows.size() / 2)};
        Bytes flipped = topDown[0];
        flipped.insert(flipped.end(), topDown[1].begin(), topDown[1].end());
        EXPECT_EQ(Colours(Bmp(headerBytes, 2, -2, depth.bitsPerPixel, depth.compression, {},
                              flipped, depth.masks)),
                  expected);
      }
    }
  }
}

// An alpha mask gives four samples; alpha never written (zero throughout) is opaque.
TEST(BmpDecoding, AlphaMaskUnderAHeaderOfItsOwn) {
  for (const std::uint32_t headerBytes : {56u, 60u}) {
    const std::uint8_t alpha = headerBytes == 60 ? 0x80 : 0;
    const Bytes pixel = {0x00, 0x00, 0xFF, alpha};  // red, with the masks below
    const std::vector<std::uint32_t> masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    const DecodedPicture decoded = DecodePicture(Bmp(headerBytes, 1, 1, 32, 6, {}, pixel, masks));
    ASSERT_EQ(decoded.refusal, "");
    ASSERT_EQ(decoded.picture.channels, 4);
    const std::uint8_t* p = decoded.picture.pixels.get();
    EXPECT_EQ(Bytes(p, p + 4), (Bytes{255, 0, 0, headerBytes == 60 ? alpha : std::uint8_t{255}}))
        << headerBytes;
  }
}

TEST(BmpDecoding, DirectColourRefusals) {
  const struct {
    Bytes file;
    const char* refusal;
  } cases[] = {
      {Bmp(64, 1, 1, 16, 0, {}, {0, 0}), "a BMP cut short"},
      {Bmp(52, 1, 1, 16, 3, {}, {0, 0, 0, 0}, {0x1F0000, 0x3E0, 0x1F}),
       "a damaged BMP (a colour mask wider than its pixels)"},
      {Bmp(24, 1, 1, 16, 3, {}, {}, {0xF800}), "a BMP cut short (in its colour masks)"},
      {Bmp(64, 1, 1, 32, 3, {}, {0, 0, 0, 0}),
       "a damaged BMP (32 bits a pixel with a 64-byte info header and compression 3)"},
      {Bmp(52, 1, 1, 24, 3, {}, {0, 0, 0, 0}, {0xFF, 0xFF00, 0xFF0000}),
       "a damaged BMP (24 bits a pixel with a 52-byte info header and compression 3)"},
      // A held stream is decoded as what it is, and must be what the compression says.
      {Bmp(40, 1, 1, 0, 4, {}, {0xFF, 0xD8, 0xFF}), "a JPEG cut short"},
      {Bmp(124, 1, 1, 0, 4, {}, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}),
       "a damaged BMP (its JPEG or PNG stream is not one)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodePicture(c.file).refusal, c.refusal);
  }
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
