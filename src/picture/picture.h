// A decoded picture: 8-bit samples, one to four a pixel, rows top first. It knows no host, so
// the browser build decodes with the same code.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace zarn::picture {

// The samples come from the decoder's own allocation, so they are released its way.
using PixelBuffer = std::unique_ptr<std::uint8_t, void (*)(void*)>;

struct PictureSize {
  std::uint32_t widthPx = 0;
  std::uint32_t heightPx = 0;
};

struct Picture {
  std::uint32_t widthPx = 0;
  std::uint32_t heightPx = 0;
  std::uint8_t channels = 0;  // 1 grey, 2 grey and alpha, 3 red green blue, 4 with alpha
  PixelBuffer pixels{nullptr, &std::free};
};

}  // namespace zarn::picture
