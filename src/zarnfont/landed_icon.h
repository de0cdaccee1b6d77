// What the converter would land in an icon's big slot, worked out from the file's bytes with the
// loader's own checks and drawing, on a canvas of check's own.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "conversion/bitmap_bytes.h"

namespace zarn::zarnfont {

inline constexpr std::size_t kSlotRowBytes = 8;
inline constexpr std::size_t kSlotRows = 72;
inline constexpr std::size_t kSlotPixels = 8 * kSlotRowBytes * kSlotRows;  // 4608

// The 64 x 72 pixels of a slot: rows top first, 8 bytes each, bit 7 leftmost, a set bit lit.
using SlotPixels = std::array<std::uint8_t, kSlotRowBytes * kSlotRows>;

struct LandedIcon {
  BitmapVerdict verdict;
  // Unknown for a refused file (its slot depends on where the run's output goes) and for one
  // whose rows reach beyond the bytes read.
  std::optional<SlotPixels> pixels;
};

// bytes: the file's first bytes; sizeBytes: the whole file's size.
LandedIcon LandIcon(std::span<const std::uint8_t> bytes, std::uint64_t sizeBytes);

std::size_t LitPixels(const SlotPixels& pixels, std::size_t firstColumn, std::size_t firstRow);

}  // namespace zarn::zarnfont
