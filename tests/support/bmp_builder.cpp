#include "support/bmp_builder.h"

#include <stdexcept>

namespace zarn::testing {

namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  Put16(out, static_cast<std::uint16_t>(value));
  Put16(out, static_cast<std::uint16_t>(value >> 16));
}

}  // namespace

std::vector<std::uint8_t> BuildBmp(const BmpFields& fields,
                                   const std::vector<std::uint8_t>& pixelData) {
  constexpr std::uint32_t kHeadersAndPalette = 62;
  std::vector<std::uint8_t> out;
  out.push_back(static_cast<std::uint8_t>(fields.signature[0]));
  out.push_back(static_cast<std::uint8_t>(fields.signature[1]));
  Put32(out, fields.fileSize.value_or(kHeadersAndPalette +
                                      static_cast<std::uint32_t>(pixelData.size())));
  Put32(out, 0);  // reserved
  Put32(out, fields.pixelOffset);
  Put32(out, fields.infoSize);
  Put32(out, fields.width);
  Put32(out, fields.height);
  Put16(out, fields.planes);
  Put16(out, fields.bitsPerPixel);
  Put32(out, 0);  // no compression
  Put32(out, static_cast<std::uint32_t>(pixelData.size()));
  Put32(out, 2835);  // 72 dpi, both ways
  Put32(out, 2835);
  Put32(out, 2);  // colours used
  Put32(out, 2);  // colours important
  Put32(out, fields.palette[0]);
  Put32(out, fields.palette[1]);
  if (out.size() != kHeadersAndPalette) {
    throw std::logic_error("BMP headers are not 62 bytes");
  }
  out.insert(out.end(), pixelData.begin(), pixelData.end());
  return out;
}

std::vector<std::uint8_t> BuildIconBmp(const IconPicture& picture) {
  std::vector<std::uint8_t> rows;
  for (int y = kIconRows - 1; y >= 0; --y) {
    rows.insert(rows.end(), picture[static_cast<std::size_t>(y)].begin(),
                picture[static_cast<std::size_t>(y)].end());
  }
  return BuildBmp(BmpFields{}, rows);
}

IconPicture DistinctPicture(std::uint8_t seed) {
  IconPicture picture{};
  for (int y = 0; y < kIconRows; ++y) {
    for (int k = 0; k < kIconRowBytes; ++k) {
      picture[static_cast<std::size_t>(y)][static_cast<std::size_t>(k)] =
          static_cast<std::uint8_t>(y * 3 + k * 37 + seed * 101 + 1);
    }
  }
  return picture;
}

}  // namespace zarn::testing
