#include "screen/blocks.h"

#include <algorithm>
#include <cstddef>

namespace zarn {

namespace {

constexpr std::int64_t kBlockHeaderBytes = 4;
constexpr std::int64_t kMaxBlockField = 0xFFFF;  // width in bits and height are 16-bit words
constexpr int kBytesPerRow = kBytesPerPixelRow;

std::int64_t RowSizeBytes(std::int64_t widthPx) {
  return (widthPx + 7) / 8;
}

// Byte offset of a word slot, or -1 when it lies before the table or beyond its end.
std::int64_t SlotByteOffset(std::size_t tableBytes, std::int32_t slot) {
  const std::int64_t offset = 2 * static_cast<std::int64_t>(slot);
  if (offset < 0 || offset > static_cast<std::int64_t>(tableBytes)) {
    return -1;
  }
  return offset;
}

std::int64_t FloorDiv8(std::int64_t value) {
  return value >= 0 ? value / 8 : -((-value + 7) / 8);
}

// The screen byte at byteColumn (x div 8 of its pixels) of row y; off the screen the pixels
// are unlit.
std::uint8_t ScreenByteOrBlank(const ScreenCanvas& canvas, std::int64_t byteColumn,
                               std::int64_t y) {
  if (y < 0 || y >= kScreenHeightPx || byteColumn < 0 || byteColumn >= kBytesPerRow) {
    return 0;
  }
  return canvas.image[RowOffsetBytes(static_cast<int>(y)) + static_cast<std::size_t>(byteColumn)];
}

void WriteWord(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value & 0xFF);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint16_t ReadWord(const std::uint8_t* at) {
  return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

// Returns false for a code outside the five rules (an enum cast from any byte).
bool IsKnownRule(CombiningRule rule) {
  switch (rule) {
    case CombiningRule::Or:
    case CombiningRule::And:
    case CombiningRule::InvertedCopy:
    case CombiningRule::Copy:
    case CombiningRule::Xor: return true;
  }
  return false;
}

std::uint8_t Combine(CombiningRule rule, std::uint8_t screen, std::uint8_t block) {
  switch (rule) {
    case CombiningRule::Or: return static_cast<std::uint8_t>(screen | block);
    case CombiningRule::And: return static_cast<std::uint8_t>(screen & block);
    case CombiningRule::InvertedCopy: return static_cast<std::uint8_t>(~block);
    case CombiningRule::Copy: return block;
    case CombiningRule::Xor: return static_cast<std::uint8_t>(screen ^ block);
  }
  return screen;  // unreachable: the rule was checked before any write
}

}  // namespace

void CaptureBlock(const ScreenCanvas& canvas, std::int16_t x1Px, std::int16_t y1, std::int16_t x2Px,
                  std::int16_t y2, BlockTable table, std::int32_t slot, const CallSite& site) {
  if (canvas.mode != CanvasMode::Graphics) {
    Raise(ErrorNumber::IllegalFunctionCall, site);
  }
  const std::int64_t leftPx = std::min(x1Px, x2Px);
  const std::int64_t rightPx = std::max(x1Px, x2Px);
  const std::int64_t top = std::min(y1, y2);
  const std::int64_t bottom = std::max(y1, y2);
  const std::int64_t widthPx = rightPx - leftPx + 1;
  const std::int64_t height = bottom - top + 1;
  const std::int64_t rowBytes = RowSizeBytes(widthPx);
  const std::int64_t needed = kBlockHeaderBytes + rowBytes * height;

  const std::int64_t offset = SlotByteOffset(table.size(), slot);
  if (offset < 0) {
    Raise(ErrorNumber::SubscriptOutOfRange, site);
  }
  const std::int64_t room = static_cast<std::int64_t>(table.size()) - offset;
  // A rectangle wider or taller than a header word can state cannot be stored either.
  if (room < needed || widthPx > kMaxBlockField || height > kMaxBlockField) {
    Raise(ErrorNumber::IllegalFunctionCall, site);
  }

  std::uint8_t* const block = table.data() + offset;
  WriteWord(block, static_cast<std::uint16_t>(widthPx));
  WriteWord(block + 2, static_cast<std::uint16_t>(height));

  // Row byte k takes the eight screen pixels from column leftPx + 8k: the tail of one screen
  // byte and the head of the next.
  const std::int64_t firstByteColumn = FloorDiv8(leftPx);
  const int shift = static_cast<int>(leftPx - 8 * firstByteColumn);
  const int lastBits = static_cast<int>(widthPx - 8 * (rowBytes - 1));
  const auto lastMask = static_cast<std::uint8_t>(0xFF00u >> lastBits);
  std::uint8_t* out = block + kBlockHeaderBytes;
  for (std::int64_t r = 0; r < height; ++r) {
    const std::int64_t y = top + r;
    std::uint8_t next = ScreenByteOrBlank(canvas, firstByteColumn, y);
    for (std::int64_t k = 0; k < rowBytes; ++k) {
      const std::uint8_t current = next;
      next = ScreenByteOrBlank(canvas, firstByteColumn + k + 1, y);
      *out++ = static_cast<std::uint8_t>((current << shift) | (next >> (8 - shift)));
    }
    out[-1] = static_cast<std::uint8_t>(out[-1] & lastMask);
  }
}

void PlaceBlock(ScreenCanvas& canvas, std::int16_t xPx, std::int16_t y, ConstBlockTable table,
                std::int32_t slot, CombiningRule rule, const CallSite& site) {
  if (canvas.mode != CanvasMode::Graphics) {
    Raise(ErrorNumber::IllegalFunctionCall, site);
  }
  const std::int64_t offset = SlotByteOffset(table.size(), slot);
  if (offset < 0) {
    Raise(ErrorNumber::SubscriptOutOfRange, site);
  }
  const std::int64_t room = static_cast<std::int64_t>(table.size()) - offset;
  if (room < kBlockHeaderBytes) {
    Raise(ErrorNumber::IllegalFunctionCall, site);
  }
  const std::uint8_t* const block = table.data() + offset;
  const std::int64_t widthPx = ReadWord(block);
  const std::int64_t height = ReadWord(block + 2);
  const std::int64_t rowBytes = RowSizeBytes(widthPx);
  // The header is trusted only as far as the table goes: its rows must lie in the table.
  if (room < kBlockHeaderBytes + rowBytes * height || !IsKnownRule(rule)) {
    Raise(ErrorNumber::IllegalFunctionCall, site);
  }
  if (xPx < 0 || y < 0 || xPx + widthPx - 1 >= kScreenWidthPx ||
      y + height - 1 >= kScreenHeightPx) {
    Raise(ErrorNumber::IllegalFunctionCall, site);
  }
  if (widthPx == 0 || height == 0) {
    return;
  }

  // Block bits move right by xPx mod 8; screen byte i takes the tail of block byte i - 1 and
  // the head of block byte i, under masks that spare the pixels left and right of the block.
  const int shift = xPx % 8;
  const std::int64_t screenBytes = (shift + widthPx + 7) / 8;
  const auto firstMask = static_cast<std::uint8_t>(0xFFu >> shift);
  const int lastColumnInByte = static_cast<int>((shift + widthPx - 1) % 8);
  const auto lastMask = static_cast<std::uint8_t>(0xFF00u >> (lastColumnInByte + 1));
  const std::uint8_t* rowData = block + kBlockHeaderBytes;
  for (std::int64_t r = 0; r < height; ++r, rowData += rowBytes) {
    std::uint8_t* const screenRow = canvas.image.data() + RowOffsetBytes(static_cast<int>(y + r)) +
                                    static_cast<std::size_t>(xPx / 8);
    std::uint8_t previous = 0;
    for (std::int64_t i = 0; i < screenBytes; ++i) {
      const std::uint8_t current = i < rowBytes ? rowData[i] : 0;
      const auto bits = static_cast<std::uint8_t>((previous << (8 - shift)) | (current >> shift));
      previous = current;
      std::uint8_t mask = 0xFF;
      if (i == 0) {
        mask &= firstMask;
      }
      if (i == screenBytes - 1) {
        mask &= lastMask;
      }
      const std::uint8_t old = screenRow[i];
      const std::uint8_t merged = Combine(rule, old, bits);
      screenRow[i] = static_cast<std::uint8_t>((old & ~mask) | (merged & mask));
    }
  }
}

}  // namespace zarn
