// Icon files and a scratch directory for the benchmarks and the allocation check.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "screen/blocks.h"
#include "screen/canvas.h"

namespace zarn::bench {

// A two-colour BMP with a 40-byte info header: the 62 header bytes, then rowBytes x rows pixel
// bytes (omitted when withPixels is false). The 16-bit width and height go into the low halves
// of their fields.
std::vector<std::uint8_t> BitmapBytes(std::int16_t widthPx, std::int16_t heightPx,
                                      std::size_t pixelBytes);

// The header that reads the most for the least: width and height -32768 in a 62-byte file,
// 32,768 rows of 4,096 bytes, all past the end.
std::vector<std::uint8_t> WorstHeaderBytes();

// One icon's captures as the run makes them: the 36 one-row copies to x 100, then the small
// and the big block.
inline void CaptureIconAsTheRunDoes(ScreenCanvas& canvas, std::span<std::uint8_t> rowBuffer,
                                    BlockTable small, BlockTable big, std::int32_t slot) {
  for (std::int16_t r = 0; r < 36; ++r) {
    const auto y = static_cast<std::int16_t>(2 * r + 1);
    CaptureBlock(canvas, 0, y, 63, y, rowBuffer, 0);
    PlaceBlock(canvas, 100, r, rowBuffer, 0, CombiningRule::Copy);
  }
  CaptureBlock(canvas, 100, 0, 163, 35, small, 146 * slot);
  CaptureBlock(canvas, 0, 0, 63, 71, big, 290 * slot);
}

void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

// A fresh directory under the system's temporary directory, made the current directory for its
// lifetime and removed with everything in it afterwards.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

}  // namespace zarn::bench
