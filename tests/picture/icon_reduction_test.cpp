// The reduction to a one-bit icon: area averages, Rec. 709 luminance against the threshold,
// alpha, and the centring of pictures smaller and larger than the icon.
#include "picture/icon_reduction.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace zarn::picture {
namespace {

Picture Filled(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixel) {
  Picture picture;
  picture.widthPx = width;
  picture.heightPx = height;
  picture.channels = static_cast<std::uint8_t>(pixel.size());
  const std::size_t bytes = std::size_t{width} * height * pixel.size();
  picture.pixels.reset(static_cast<std::uint8_t*>(std::malloc(bytes)));
  for (std::size_t k = 0; k < bytes; ++k) {
    picture.pixels.get()[k] = pixel[k % pixel.size()];
  }
  return picture;
}

void Set(Picture& picture, std::uint32_t x, std::uint32_t y, std::uint8_t grey) {
  picture.pixels.get()[(std::size_t{y} * picture.widthPx + x) * picture.channels] = grey;
}

bool Lit(const ReducedIcon& icon, std::uint32_t x, std::uint32_t y) {
  return ((icon.rows[y * kIconRowBytes + x / 8] >> (7 - x % 8)) & 1) != 0;
}

ReducedIcon Reduce(const Picture& picture, ReductionRule rule = {}) {
  return ReduceToIcon(picture, PictureCell{0, 0, picture.widthPx, picture.heightPx}, rule);
}

TEST(IconReduction, LuminanceIsRec709AgainstThePercentThreshold) {
  struct Case {
    std::vector<std::uint8_t> pixel;
    std::uint32_t thresholdPercent;
    bool dark;
  };
  const std::vector<Case> cases = {
      {{127}, 50, true},         // 127 < 127.5
      {{128}, 50, false},        //
      {{255, 0, 0}, 25, true},   // red is 54.2 by Rec. 709 (76.2 by the older weights)
      {{0, 0, 255}, 8, true},    // blue 18.4 < 20.4
      {{0, 0, 255}, 7, false},   //         >= 17.85
      {{0, 255, 0}, 72, true},   // green 182.4 < 183.6
      {{0, 255, 0}, 71, false},  //            >= 181.05
      {{40, 40, 40, 255}, 16, true},
      {{0}, 0, false},  // nothing is below 0%
  };
  for (const Case& c : cases) {
    const Picture picture = Filled(kIconWidthPx, kIconHeightPx, c.pixel);
    const ReducedIcon icon =
        Reduce(picture, ReductionRule{IconFit::Scale, LitPixels::Dark, c.thresholdPercent});
    EXPECT_EQ(icon.litPixels, c.dark ? kIconWidthPx * kIconHeightPx : 0u)
        << int{c.pixel[0]} << " at " << c.thresholdPercent << "%";
  }
}

TEST(IconReduction, PixelsLessThanHalfOpaqueAreNeverLit) {
  for (const LitPixels lit : {LitPixels::Dark, LitPixels::Light}) {
    const std::uint8_t grey = lit == LitPixels::Dark ? 0 : 255;
    EXPECT_EQ(Reduce(Filled(8, 9, {grey, 127}), ReductionRule{IconFit::Scale, lit, 50}).litPixels,
              0u);
    EXPECT_EQ(Reduce(Filled(8, 9, {grey, 128}), ReductionRule{IconFit::Scale, lit, 50}).litPixels,
              kIconWidthPx * kIconHeightPx);
  }
  // A transparent pixel's colour does not darken its neighbours in the average: white ink
  // beside transparent black stays light.
  Picture half = Filled(128, 144, {255, 255, 255, 255});
  for (std::uint32_t y = 0; y < 144; ++y) {
    for (std::uint32_t x = 0; x < 128; x += 2) {
      std::memset(half.pixels.get() + (std::size_t{y} * 128 + x) * 4, 0, 4);
    }
  }
  EXPECT_EQ(Reduce(half).litPixels, 0u);
}

TEST(IconReduction, ScaleAveragesByAreaAndCentres) {
  // 128 x 72 becomes 64 x 36 at rows 18 to 53; each icon pixel is the mean of a 2 x 2 block.
  Picture picture = Filled(128, 72, {255});
  const std::uint32_t blackInBlock[] = {1, 2, 3, 4};
  for (std::uint32_t bx = 0; bx < 4; ++bx) {
    for (std::uint32_t k = 0; k < blackInBlock[bx]; ++k) {
      Set(picture, 2 * bx + k % 2, k / 2, 0);
    }
  }
  const ReducedIcon icon = Reduce(picture);
  // A mean of 191 and one of exactly 127.5 are not dark; 64 and 0 are.
  EXPECT_FALSE(Lit(icon, 0, 18));
  EXPECT_FALSE(Lit(icon, 1, 18));
  EXPECT_TRUE(Lit(icon, 2, 18));
  EXPECT_TRUE(Lit(icon, 3, 18));
  EXPECT_EQ(icon.litPixels, 2u);

  // 3 x 3 scales to 64 x 64 at rows 4 to 67; a black middle covers the middle third: 22 icon
  // pixels a side are at least two thirds black, but the four corners only four ninths.
  Picture small = Filled(3, 3, {255});
  Set(small, 1, 1, 0);
  const ReducedIcon nine = Reduce(small);
  EXPECT_TRUE(Lit(nine, 32, 36));
  EXPECT_FALSE(Lit(nine, 32, 3));
  EXPECT_FALSE(Lit(nine, 20, 36));
  EXPECT_TRUE(Lit(nine, 22, 36));
  EXPECT_FALSE(Lit(nine, 21, 25));
  EXPECT_EQ(nine.litPixels, 22u * 22u - 4);
}

TEST(IconReduction, UnscaledFitsCentreAtTheFloorOfHalfTheDifference) {
  // 67 x 75 is cropped from column 2 and row 2 (floor(-3 / 2) = -2); 5 x 5 is padded to
  // column 29 and row 33.
  Picture large = Filled(67, 75, {255});
  Set(large, 2, 2, 0);
  Set(large, 1, 1, 0);
  Set(large, 66, 74, 0);
  for (const IconFit fit : {IconFit::Crop, IconFit::Pad}) {
    const ReducedIcon icon = Reduce(large, ReductionRule{fit, LitPixels::Dark, 50});
    EXPECT_TRUE(Lit(icon, 0, 0));
    EXPECT_EQ(icon.litPixels, 1u);
  }
  Picture small = Filled(5, 5, {255});
  Set(small, 0, 0, 0);
  const ReducedIcon padded = Reduce(small, ReductionRule{IconFit::Pad, LitPixels::Light, 50});
  EXPECT_FALSE(Lit(padded, 29, 33));
  EXPECT_TRUE(Lit(padded, 30, 33));
  EXPECT_EQ(padded.litPixels, 24u);  // the light pixels only: the padding stays unlit
  EXPECT_FALSE(FitsUnscaled(PictureCell{0, 0, 65, 72}));
  EXPECT_TRUE(FitsUnscaled(PictureCell{0, 0, 64, 72}));
}

}  // namespace
}  // namespace zarn::picture
