/*
 * Assembles BMP files in memory by appending each field in file order, low byte first. BuildBmp
 * writes the fixed one-bit layout and lets its caller set fields to wrong values, while
 * BuildPictureBmp works out its layout from the info header's size. BuildIconBmp turns a top-first
 * picture into bottom-first rows and passes them to BuildBmp. Neither builder checks that the
 * pixel data matches the width, height or depth.
 */
#include "support/bmp_builder.h"

#include <algorithm>
#include <stdexcept>

namespace zarn::testing {

namespace {

// The cast keeps the low byte: 0x1234 is stored as 34, 12.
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
  // 14 bytes of file header, 40 of info header and two palette entries of 4.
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
  // Counts the bytes written, not the values of the fields, so a caller's odd infoSize or
  // pixelOffset passes.
  if (out.size() != kHeadersAndPalette) {
    throw std::logic_error("BMP headers are not 62 bytes");
  }
  out.insert(out.end(), pixelData.begin(), pixelData.end());
  return out;
}

std::vector<std::uint8_t> BuildPictureBmp(const PictureBmpFields& fields,
                                          const std::vector<std::uint8_t>& pixelData) {
  const bool core = fields.headerBytes == 12;
  const bool masksInHeader = fields.headerBytes >= 52 && fields.headerBytes != 64;
  std::vector<std::uint8_t> info;
  if (core) {
    Put16(info, static_cast<std::uint16_t>(fields.width));
    Put16(info, static_cast<std::uint16_t>(fields.height));
  } else {
    Put32(info, static_cast<std::uint32_t>(fields.width));
    Put32(info, static_cast<std::uint32_t>(fields.height));
  }
  Put16(info, 1);  // planes
  Put16(info, fields.bitsPerPixel);
  Put32(info, fields.compression);
  // The size field is written later, hence the 4 less. With a 12-byte header this cuts off the
  // compression just written, leaving 2 + 2 + 2 + 2 bytes; longer headers are filled with zeros.
  // headerBytes must be at least 4, or the subtraction wraps.
  info.resize(fields.headerBytes - 4, 0);
  if (fields.headerBytes >= 40) {  // the palette's entries, all there are
    // One byte is enough: 256 entries store 0, which BMP reads as a full palette for the depth.
    info[28] = static_cast<std::uint8_t>(fields.palette.size());
  }
  std::vector<std::uint8_t> masks;
  for (const std::uint32_t mask : fields.masks) {
    Put32(masks, mask);
  }
  if (masksInHeader) {
    // A 52-byte header leaves 48 bytes here, room for three masks (36 + 12); a fourth needs at
    // least 56.
    if (36 + masks.size() > info.size()) {
      throw std::logic_error("more colour masks than the info header holds");
    }
    std::copy(masks.begin(), masks.end(), info.begin() + 36);
    // Emptied so that the masks are neither written a second time nor counted in the offset.
    masks.clear();
  }
  std::vector<std::uint8_t> palette;
  for (const auto& colour : fields.palette) {
    palette.insert(palette.end(), {colour[2], colour[1], colour[0]});  // stored blue first
    if (!core) {
      palette.push_back(0);
    }
  }
  // 18 is the 14-byte file header plus the info header's own size field. A 40-byte header with no
  // masks or palette gives 18 + 36 = 54.
  const auto offset = static_cast<std::uint32_t>(18 + info.size() + masks.size() + palette.size());
  std::vector<std::uint8_t> out = {'B', 'M'};
  Put32(out, offset + static_cast<std::uint32_t>(pixelData.size()));
  Put32(out, 0);  // reserved
  Put32(out, offset);
  Put32(out, fields.headerBytes);
  for (const auto& part : {info, masks, palette}) {
    out.insert(out.end(), part.begin(), part.end());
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
      // The sum wraps at 256. Rows differ by 3 each and 71 * 3 = 213, so no two rows share a value
      // in the same column.
      picture[static_cast<std::size_t>(y)][static_cast<std::size_t>(k)] =
          static_cast<std::uint8_t>(y * 3 + k * 37 + seed * 101 + 1);
    }
  }
  return picture;
}

}  // namespace zarn::testing
