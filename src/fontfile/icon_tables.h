// The two twelve-slot icon tables and their memory-image files.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "errors/error.h"

namespace zarn {

inline constexpr int kIconSlots = 12;
inline constexpr int kBigSlotWords = 290;    // one 64 x 72 block: 580 bytes
inline constexpr int kSmallSlotWords = 146;  // one 64 x 36 block: 292 bytes
inline constexpr std::size_t kBigTableBytes = 2 * kBigSlotWords * kIconSlots;      // 6960
inline constexpr std::size_t kSmallTableBytes = 2 * kSmallSlotWords * kIconSlots;  // 3504

using BigIconTable = std::array<std::uint8_t, kBigTableBytes>;
using SmallIconTable = std::array<std::uint8_t, kSmallTableBytes>;

// The segment fields written for each table. They stand where the tables would lie in memory,
// one after the other, and are fixed so that two runs over the same icons give the same files.
inline constexpr std::uint16_t kBigTableSegment = 0x2000;
inline constexpr std::uint16_t kSmallTableSegment = 0x2000 + kBigTableBytes / 16;

inline constexpr std::uint8_t kMemoryImageMarker = 0xFD;
inline constexpr std::size_t kMemoryImageHeaderBytes = 7;

// Writes marker, segment, offset, length, then exactly the length bytes of data. An earlier file
// of that name is replaced only once the new one is complete.
void SaveMemoryImage(std::string_view name, std::uint16_t segment, std::uint16_t offset,
                     std::uint16_t length, std::span<const std::uint8_t> data,
                     const CallSite& site = CallSite::current());

struct MemoryImage {
  std::string_view name;
  std::uint16_t segment;
  std::uint16_t offset;
  std::uint16_t length;
  std::span<const std::uint8_t> data;
};

// Saves the images as one (platform::ReplaceFilesAtomically): nothing is replaced unless every
// file could be written, and only a failure between two renames leaves some new. listedNames is
// the directory's listing made earlier in the run; replaced gets each name as it is replaced.
void SaveMemoryImages(std::span<const MemoryImage> images,
                      const std::vector<std::string_view>* listedNames = nullptr,
                      std::vector<std::string_view>* replaced = nullptr,
                      const CallSite& site = CallSite::current());

}  // namespace zarn
