// DecodePicture and ReduceToIcon on arbitrary bytes: the first two bytes choose the fit, the lit
// colour, the threshold and a cell of the picture; the rest is the file. Whatever the bytes,
// the decoder must refuse with a reason or give a picture within the bounds, and the icon must
// light only pixels it counts, and for an unscaled fit only where the picture lands.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "picture/icon_reduction.h"
#include "picture/picture_decoder.h"

namespace {

using namespace zarn::picture;

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "picture_fuzzer: %s\n", what);
  std::abort();
}

std::size_t SetBits(const ReducedIcon& icon) {
  std::size_t bits = 0;
  for (const std::uint8_t byte : icon.rows) {
    bits += static_cast<std::size_t>(__builtin_popcount(byte));
  }
  return bits;
}

// For pad and crop: no lit pixel outside the place the cell lands.
void CheckUnscaledPlace(const ReducedIcon& icon, const PictureCell& cell) {
  const auto floorHalf = [](std::int64_t a) { return a >= 0 ? a / 2 : -((-a + 1) / 2); };
  const std::int64_t left = floorHalf(std::int64_t{kIconWidthPx} - cell.widthPx);
  const std::int64_t top = floorHalf(std::int64_t{kIconHeightPx} - cell.heightPx);
  for (std::int64_t y = 0; y < kIconHeightPx; ++y) {
    for (std::int64_t x = 0; x < kIconWidthPx; ++x) {
      const bool lit = ((icon.rows[static_cast<std::size_t>(y) * kIconRowBytes +
                                   static_cast<std::size_t>(x) / 8] >>
                         (7 - x % 8)) &
                        1) != 0;
      const bool inside =
          x >= left && x < left + cell.widthPx && y >= top && y < top + cell.heightPx;
      if (lit && !inside) {
        Finding("a pixel lit outside the unscaled picture");
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return 0;
  }
  ReductionRule rule;
  rule.fit = static_cast<IconFit>(data[0] % 3);
  rule.lit = (data[0] & 4) != 0 ? LitPixels::Light : LitPixels::Dark;
  rule.thresholdPercent = data[1] % 101;
  const DecodedPicture decoded = DecodePicture(std::span<const std::uint8_t>(data + 2, size - 2));
  if (!decoded.refusal.empty()) {
    return 0;
  }
  const Picture& picture = decoded.picture;
  if (picture.widthPx == 0 || picture.heightPx == 0 || picture.widthPx > kLargestPictureSidePx ||
      picture.heightPx > kLargestPictureSidePx || picture.channels < 1 || picture.channels > 4 ||
      !picture.pixels) {
    Finding("a decoded picture out of bounds");
  }
  // The whole picture, or one cell of a grid of up to 8 x 8 the high bits choose.
  PictureCell cell{0, 0, picture.widthPx, picture.heightPx};
  const std::uint32_t columns = 1 + ((data[0] >> 3) & 7) % 8;
  const std::uint32_t rows = 1 + (data[1] >> 5);
  if (picture.widthPx % columns == 0 && picture.heightPx % rows == 0) {
    cell.widthPx = picture.widthPx / columns;
    cell.heightPx = picture.heightPx / rows;
    cell.leftPx = cell.widthPx * (columns - 1);
    cell.topPx = cell.heightPx * (rows - 1);
  }
  const ReducedIcon icon = ReduceToIcon(picture, cell, rule);
  if (SetBits(icon) != icon.litPixels) {
    Finding("the lit count differs from the bits set");
  }
  if (rule.fit != IconFit::Scale) {
    CheckUnscaledPlace(icon, cell);
  }
  return 0;
}
