// Reading a font file back: the memory-image header, which of the two tables it holds, and what
// each of its twelve slots holds. Pure code over the file's bytes; it never trusts a length.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "fontfile/icon_tables.h"

namespace zarn {

enum class FontTableKind : std::uint8_t { Big, Small };

// The block a slot of each table holds when the converter filled it.
inline constexpr std::uint16_t kIconBlockWidthPx = 64;
inline constexpr std::uint16_t kBigBlockHeightRows = 72;
inline constexpr std::uint16_t kSmallBlockHeightRows = 36;

// The largest file worth reading whole: a header, the most data a length can claim, one byte
// more to tell that something follows.
inline constexpr std::size_t kFontFileReadLimitBytes = kMemoryImageHeaderBytes + 65535 + 1;

enum class SlotKind : std::uint8_t {
  Empty,          // every byte zero
  ExpectedBlock,  // a 64 x 72 (big) or 64 x 36 (small) block
  OtherBlock,     // a block of another size that fits the slot
};

struct SlotBlock {
  SlotKind kind = SlotKind::Empty;
  std::uint16_t widthPx = 0;
  std::uint16_t heightRows = 0;
  std::size_t rowBytes = 0;            // (width + 7) div 8
  std::span<const std::uint8_t> rows;  // top row first, into FontFile::data
};

struct FontFile {
  FontTableKind table = FontTableKind::Big;
  std::uint8_t marker = 0;
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  std::uint16_t length = 0;
  std::array<std::uint8_t, kBigTableBytes> data{};  // the table's bytes (the first length)
  std::array<SlotBlock, kIconSlots> slots{};

  FontFile() = default;
  // The slots point into data: a copy would point into the original.
  FontFile(const FontFile&) = delete;
  FontFile& operator=(const FontFile&) = delete;
};

struct FontFileReading {
  bool ok = false;
  std::string problem;  // what is wrong, when not ok, as a phrase after the file's name
};

// fileBytes holds the whole file, or at least its first kFontFileReadLimitBytes bytes;
// fileSizeBytes is the file's size.
FontFileReading ReadFontFile(std::span<const std::uint8_t> fileBytes, std::uint64_t fileSizeBytes,
                             FontFile& font);

std::size_t SlotBytesOf(FontTableKind table);
std::uint16_t ExpectedHeightOf(FontTableKind table);
const char* TableNameOf(FontTableKind table);  // "big" or "small"

inline bool PixelLit(const SlotBlock& block, std::size_t xPx, std::size_t yRow) {
  const std::uint8_t byte = block.rows[yRow * block.rowBytes + xPx / 8];
  return (byte >> (7 - xPx % 8)) & 1;
}

// The pixel as the slot shows it: outside a smaller block, and in an empty slot, it is dark.
inline bool SlotPixelLit(const SlotBlock& block, std::size_t xPx, std::size_t yRow) {
  return block.kind != SlotKind::Empty && xPx < block.widthPx && yRow < block.heightRows &&
         PixelLit(block, xPx, yRow);
}

// True when the small slot holds exactly rows 1, 3, ... 71 of the big slot, as the converter
// makes it, or both slots are empty.
bool SmallSlotIsOddRowsOf(const SlotBlock& big, const SlotBlock& small);

}  // namespace zarn
