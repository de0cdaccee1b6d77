/*
 * Builds two-colour bitmap files in memory, writes them to disk and provides a temporary working
 * directory to hold them. Files are written under relative names, so a ScratchDirectory has to
 * exist first and outlive their use. It changes the current directory of the whole process.
 */
#include "bench_files.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace zarn::bench {

namespace {

void Put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  Put16(bytes, at, static_cast<std::uint16_t>(value & 0xFFFF));
  Put16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

}  // namespace

std::vector<std::uint8_t> BitmapBytes(std::int16_t widthPx, std::int16_t heightPx,
                                      std::size_t pixelBytes) {
  // The 62 bytes are a 14-byte file header, a 40-byte info header and two 4-byte palette entries.
  // Fields not set below stay zero, including black palette entry 0.
  std::vector<std::uint8_t> bytes(62 + pixelBytes, 0);
  bytes[0] = 'B';
  bytes[1] = 'M';
  Put32(bytes, 2, static_cast<std::uint32_t>(bytes.size()));
  Put32(bytes, 10, 62);
  Put32(bytes, 14, 40);
  // Widening through int32 extends the sign: -32768 is stored as 0xFFFF8000, whose low half reads
  // as 32,768.
  Put32(bytes, 18, static_cast<std::uint32_t>(static_cast<std::int32_t>(widthPx)));
  Put32(bytes, 22, static_cast<std::uint32_t>(static_cast<std::int32_t>(heightPx)));
  Put16(bytes, 26, 1);
  Put16(bytes, 28, 1);
  Put32(bytes, 34, static_cast<std::uint32_t>(pixelBytes));
  Put32(bytes, 46, 2);
  Put32(bytes, 58, 0x00FFFFFF);  // palette entry 1 white
  // Distinct bytes, so a row that lands in the wrong place would show.
  for (std::size_t i = 0; i < pixelBytes; ++i) {
    bytes[62 + i] = static_cast<std::uint8_t>(i * 37 + 11);
  }
  return bytes;
}

std::vector<std::uint8_t> WorstHeaderBytes() {
  return BitmapBytes(-32768, -32768, 0);
}

void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // One test covers a failed open as well, since writing to a failed stream leaves it failed.
  if (!out) {
    throw std::runtime_error("cannot write " + path);
  }
}

ScratchDirectory::ScratchDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zarn-bench-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so pattern holds the real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a scratch directory");
  }
  path_ = pattern;
  // Must be read before the directory changes, or the destructor could not go back.
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
}

ScratchDirectory::~ScratchDirectory() {
  // The error_code overloads keep the destructor from throwing. The process leaves the directory
  // before it is removed.
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace zarn::bench
