// A picture, or one cell of it, reduced to a 64 x 72 one-bit icon: which pixels are lit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "picture/picture.h"

namespace zarn::picture {

inline constexpr std::uint32_t kIconWidthPx = 64;
inline constexpr std::uint32_t kIconHeightPx = 72;
inline constexpr std::size_t kIconRowBytes = kIconWidthPx / 8;

enum class IconFit : std::uint8_t {
  Scale,  // the largest size that fits, aspect kept, by area; centred
  Pad,    // centred unscaled (the caller refuses a picture larger than the icon)
  Crop,   // centred unscaled, what falls outside cut off
};

enum class LitPixels : std::uint8_t {
  Dark,   // ink drawn dark on a light ground becomes the lit icon
  Light,  // the light pixels are lit
};

struct ReductionRule {
  IconFit fit = IconFit::Scale;
  LitPixels lit = LitPixels::Dark;
  std::uint32_t thresholdPercent = 50;  // a pixel is dark below this share of full luminance
};

// A rectangle of the picture, in pixels from its top left corner.
struct PictureCell {
  std::uint32_t leftPx = 0;
  std::uint32_t topPx = 0;
  std::uint32_t widthPx = 0;
  std::uint32_t heightPx = 0;
};

struct ReducedIcon {
  std::array<std::uint8_t, kIconHeightPx * kIconRowBytes> rows{};  // top row first, MSB left
  std::size_t litPixels = 0;
};

// True when the cell fits in the icon unscaled.
bool FitsUnscaled(const PictureCell& cell);

ReducedIcon ReduceToIcon(const Picture& picture, const PictureCell& cell,
                         const ReductionRule& rule);

}  // namespace zarn::picture
