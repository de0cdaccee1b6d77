// Icon files and a scratch directory for the benchmarks and the allocation check.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarn::bench {

// A two-colour BMP with a 40-byte info header: the 62 header bytes, then rowBytes x rows pixel
// bytes (omitted when withPixels is false). The 16-bit width and height go into the low halves
// of their fields.
std::vector<std::uint8_t> BitmapBytes(std::int16_t widthPx, std::int16_t heightPx,
                                      std::size_t pixelBytes);

// The header that reads the most for the least: width and height -32768 in a 62-byte file,
// 32,768 rows of 4,096 bytes, all past the end.
std::vector<std::uint8_t> WorstHeaderBytes();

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
