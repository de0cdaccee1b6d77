// Builds BMP files byte by byte, with any header field set to any value, for the loader's and
// the program's tests.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarn::testing {

inline constexpr int kIconRows = 72;
inline constexpr int kIconRowBytes = 8;
using IconPicture = std::array<std::array<std::uint8_t, kIconRowBytes>, kIconRows>;  // top first

struct BmpFields {
  std::array<char, 2> signature{'B', 'M'};
  std::optional<std::uint32_t> fileSize;  // unset: the real size
  std::uint32_t pixelOffset = 62;
  std::uint32_t infoSize = 40;
  std::uint32_t width = 64;
  std::uint32_t height = 72;
  std::uint16_t planes = 1;
  std::uint16_t bitsPerPixel = 1;
  std::array<std::uint32_t, 2> palette{0x00000000u, 0x00FFFFFFu};  // 0 black, 1 white
};

// The 62 bytes of headers and palette, then pixelData as it stands.
std::vector<std::uint8_t> BuildBmp(const BmpFields& fields,
                                   const std::vector<std::uint8_t>& pixelData);

// A picture BMP of any depth and info header size, for the picture decoder's tests.
struct PictureBmpFields {
  std::uint32_t headerBytes = 40;
  std::int32_t width = 1;
  std::int32_t height = 1;  // negative: rows top first
  std::uint16_t bitsPerPixel = 24;
  std::uint32_t compression = 0;                     // past a 16-byte header only
  std::vector<std::array<std::uint8_t, 3>> palette;  // red, green, blue
  std::vector<std::uint32_t> masks;                  // red, green, blue, alpha
};

// The headers, masks (in the header from 52 bytes, except the 64-byte form; else just after
// it), the palette (3 bytes an entry after a 12-byte header, else 4), then pixelData.
std::vector<std::uint8_t> BuildPictureBmp(const PictureBmpFields& fields,
                                          const std::vector<std::uint8_t>& pixelData);

// A 64 x 72 one-bit icon: its rows bottom first, as the file holds them.
std::vector<std::uint8_t> BuildIconBmp(const IconPicture& picture);

// A picture in which every byte tells its row and the seed apart.
IconPicture DistinctPicture(std::uint8_t seed);

}  // namespace zarn::testing
