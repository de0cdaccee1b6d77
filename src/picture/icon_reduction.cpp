#include "picture/icon_reduction.h"

#include <vector>

namespace zarn::picture {

namespace {

// Luminance with the Rec. 709 weights of the stored values, times 10000 (0 to 2,550,000).
constexpr std::uint64_t kFullLuminance = 255 * 10000;

// The weighted sums over the picture pixels one icon pixel covers.
struct Coverage {
  std::uint64_t weight = 0;     // sum of the areas
  std::uint64_t alpha = 0;      // sum of area x alpha
  std::uint64_t luminance = 0;  // sum of area x alpha x luminance
};

// Adds one picture pixel with its area.
void Add(Coverage& coverage, const std::uint8_t* sample, std::uint8_t channels,
         std::uint64_t area) {
  std::uint64_t luminance = 0;
  std::uint64_t alpha = 255;
  switch (channels) {
    case 1:
    case 2:
      luminance = std::uint64_t{sample[0]} * 10000;
      alpha = channels == 2 ? sample[1] : 255;
      break;
    default:
      luminance = 2126 * std::uint64_t{sample[0]} + 7152 * std::uint64_t{sample[1]} +
                  722 * std::uint64_t{sample[2]};
      alpha = channels == 4 ? sample[3] : 255;
      break;
  }
  coverage.weight += area;
  coverage.alpha += area * alpha;
  coverage.luminance += area * alpha * luminance;
}

// Lit or not: never where the alpha is below half; else dark or light against the threshold
// (luminance weighted by alpha, so a transparent pixel's colour does not count).
bool IsLit(const Coverage& coverage, const ReductionRule& rule) {
  if (coverage.weight == 0 || 2 * coverage.alpha < 255 * coverage.weight) {
    return false;
  }
  const bool dark =
      100 * coverage.luminance < rule.thresholdPercent * kFullLuminance * coverage.alpha;
  return rule.lit == LitPixels::Dark ? dark : !dark;
}

void SetLit(ReducedIcon& icon, std::uint32_t column, std::uint32_t row) {
  icon.rows[row * kIconRowBytes + column / 8] |= static_cast<std::uint8_t>(0x80u >> (column % 8));
  ++icon.litPixels;
}

// floor(a / 2) for a possibly negative a.
std::int64_t HalfDown(std::int64_t a) {
  return a >= 0 ? a / 2 : -((-a + 1) / 2);
}

// Which picture pixels along one axis each of the `to` icon pixels covers, and by how much:
// in units where a picture pixel is `to` long and an icon pixel `from` long, so every
// overlap is a whole number.
struct AxisSpan {
  std::uint32_t first = 0;
  std::vector<std::uint64_t> areas;
};

std::vector<AxisSpan> AxisSpans(std::uint32_t from, std::uint32_t to) {
  std::vector<AxisSpan> spans(to);
  for (std::uint32_t out = 0; out < to; ++out) {
    const std::uint64_t start = std::uint64_t{out} * from;
    const std::uint64_t stop = start + from;
    AxisSpan& span = spans[out];
    span.first = static_cast<std::uint32_t>(start / to);
    for (std::uint64_t in = span.first; in * to < stop; ++in) {
      const std::uint64_t low = in * to > start ? in * to : start;
      const std::uint64_t high = (in + 1) * to < stop ? (in + 1) * to : stop;
      span.areas.push_back(high - low);
    }
  }
  return spans;
}

void ReduceScaled(const Picture& picture, const PictureCell& cell, const ReductionRule& rule,
                  ReducedIcon& icon) {
  // The largest size with the aspect kept, rounded to the nearest pixel.
  std::uint32_t width = kIconWidthPx;
  std::uint32_t height = kIconHeightPx;
  if (std::uint64_t{cell.widthPx} * kIconHeightPx >= std::uint64_t{cell.heightPx} * kIconWidthPx) {
    height = static_cast<std::uint32_t>(
        (2 * std::uint64_t{cell.heightPx} * kIconWidthPx + cell.widthPx) /
        (2 * std::uint64_t{cell.widthPx}));
  } else {
    width = static_cast<std::uint32_t>(
        (2 * std::uint64_t{cell.widthPx} * kIconHeightPx + cell.heightPx) /
        (2 * std::uint64_t{cell.heightPx}));
  }
  width = width == 0 ? 1 : width;
  height = height == 0 ? 1 : height;
  const std::uint32_t left = (kIconWidthPx - width) / 2;
  const std::uint32_t top = (kIconHeightPx - height) / 2;
  const std::vector<AxisSpan> columns = AxisSpans(cell.widthPx, width);
  const std::vector<AxisSpan> rows = AxisSpans(cell.heightPx, height);
  const std::size_t pixelBytes = picture.channels;
  const std::size_t rowBytes = std::size_t{picture.widthPx} * pixelBytes;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      Coverage coverage;
      for (std::size_t j = 0; j < rows[y].areas.size(); ++j) {
        const std::uint8_t* line = picture.pixels.get() +
                                   (std::size_t{cell.topPx} + rows[y].first + j) * rowBytes +
                                   (std::size_t{cell.leftPx} + columns[x].first) * pixelBytes;
        for (std::size_t i = 0; i < columns[x].areas.size(); ++i) {
          Add(coverage, line + i * pixelBytes, picture.channels,
              rows[y].areas[j] * columns[x].areas[i]);
        }
      }
      if (IsLit(coverage, rule)) {
        SetLit(icon, left + x, top + y);
      }
    }
  }
}

void ReduceUnscaled(const Picture& picture, const PictureCell& cell, const ReductionRule& rule,
                    ReducedIcon& icon) {
  const std::int64_t left = HalfDown(std::int64_t{kIconWidthPx} - cell.widthPx);
  const std::int64_t top = HalfDown(std::int64_t{kIconHeightPx} - cell.heightPx);
  const std::size_t pixelBytes = picture.channels;
  const std::size_t rowBytes = std::size_t{picture.widthPx} * pixelBytes;
  for (std::uint32_t y = 0; y < kIconHeightPx; ++y) {
    const std::int64_t fromRow = std::int64_t{y} - top;
    if (fromRow < 0 || fromRow >= cell.heightPx) {
      continue;
    }
    for (std::uint32_t x = 0; x < kIconWidthPx; ++x) {
      const std::int64_t fromColumn = std::int64_t{x} - left;
      if (fromColumn < 0 || fromColumn >= cell.widthPx) {
        continue;
      }
      Coverage coverage;
      Add(coverage,
          picture.pixels.get() + (cell.topPx + static_cast<std::size_t>(fromRow)) * rowBytes +
              (cell.leftPx + static_cast<std::size_t>(fromColumn)) * pixelBytes,
          picture.channels, 1);
      if (IsLit(coverage, rule)) {
        SetLit(icon, x, y);
      }
    }
  }
}

}  // namespace

bool FitsUnscaled(const PictureCell& cell) {
  return cell.widthPx <= kIconWidthPx && cell.heightPx <= kIconHeightPx;
}

ReducedIcon ReduceToIcon(const Picture& picture, const PictureCell& cell,
                         const ReductionRule& rule) {
  ReducedIcon icon;
  if (cell.widthPx == 0 || cell.heightPx == 0) {
    return icon;
  }
  switch (rule.fit) {
    case IconFit::Scale: ReduceScaled(picture, cell, rule, icon); break;
    case IconFit::Pad:
    case IconFit::Crop: ReduceUnscaled(picture, cell, rule, icon); break;
  }
  return icon;
}

}  // namespace zarn::picture
