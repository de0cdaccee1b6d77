#include "zarnfont/icon_bmp.h"

#include <cstring>

namespace zarn::zarnfont {

namespace {

constexpr std::size_t kRowBytes = 8;
constexpr std::size_t kRows = 72;

void Put(std::array<std::uint8_t, kIconBmpBytes>& bytes, std::size_t offset, std::uint32_t value,
         std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) {
    bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

}  // namespace

std::array<std::uint8_t, kIconBmpBytes> IconBmp(const SlotBlock& big) {
  std::array<std::uint8_t, kIconBmpBytes> bytes{};
  bytes[0] = 'B';
  bytes[1] = 'M';
  Put(bytes, 2, kIconBmpBytes, 4);
  Put(bytes, 10, 62, 4);     // pixel data offset
  Put(bytes, 14, 40, 4);     // info-header size
  Put(bytes, 18, 64, 4);     // width
  Put(bytes, 22, kRows, 4);  // height, positive: bottom row first
  Put(bytes, 26, 1, 2);      // planes
  Put(bytes, 28, 1, 2);      // bits per pixel
  Put(bytes, 34, kRows * kRowBytes, 4);
  Put(bytes, 38, 2835, 4);  // 72 dots an inch
  Put(bytes, 42, 2835, 4);
  Put(bytes, 46, 2, 4);  // colours used
  // Palette: index 0 black, index 1 white.
  Put(bytes, 58, 0x00FFFFFF, 4);
  for (std::size_t k = 0; k < kRows; ++k) {
    std::memcpy(bytes.data() + 62 + k * kRowBytes, big.rows.data() + (kRows - 1 - k) * kRowBytes,
                kRowBytes);
  }
  return bytes;
}

}  // namespace zarn::zarnfont
