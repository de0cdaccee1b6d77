/*
 * Works out an icon's pixels by running the converter's checks and drawing over bytes in memory.
 * LandIcon judges a ByteSpanSource first, then draws from that same source, guided by the verdict,
 * on a fresh canvas and copies the slot's rows out of it.
 */
#include "zarnfont/landed_icon.h"

#include <algorithm>
#include <memory>

#include "screen/canvas.h"

namespace zarn::zarnfont {

namespace {

// The loader's reads served from bytes in memory, zero past their end as past a file's end.
class ByteSpanSource final : public BitmapByteSource {
 public:
  explicit ByteSpanSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  void ReadAt(std::int32_t position, std::span<std::uint8_t> target) override {
    // Positions count from 1: 1 is offset 0, and anything lower is taken as 1.
    position_ = static_cast<std::size_t>(std::max(position, 1) - 1);
    ReadNext(target);
  }
  void ReadNext(std::span<std::uint8_t> target) override {
    // Past the end nothing is held, and the copy below then starts from offset 0, so that no
    // iterator beyond the end is formed.
    const std::size_t held = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
    const std::size_t copied = std::min(held, target.size());
    std::copy_n(
        bytes_.begin() + static_cast<std::ptrdiff_t>(position_ < bytes_.size() ? position_ : 0),
        copied, target.begin());
    std::fill(target.begin() + static_cast<std::ptrdiff_t>(copied), target.end(), 0);
    // Counts the zero-filled bytes too, so later reads stay past the end.
    position_ += target.size();
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

// The bytes the loader reads, headers and every pixel row.
std::uint64_t BytesRead(const BitmapVerdict& verdict) {
  // height - 1 in 16 bits, as the loader's row counter starts.
  const auto lastRow = static_cast<std::int16_t>(static_cast<std::uint16_t>(verdict.height - 1));
  // A height of 72 gives 71 and so 72 rows; a height of 0 wraps to -1 and gives none.
  const std::uint64_t rows = lastRow < 0 ? 0 : static_cast<std::uint64_t>(lastRow) + 1;
  return kPixelRowsOffset + std::uint64_t{RowBytesFor(verdict.widthPx)} * rows;
}

}  // namespace

LandedIcon LandIcon(std::span<const std::uint8_t> bytes, std::uint64_t sizeBytes) {
  ByteSpanSource source(bytes);
  LandedIcon landed{JudgeBitmap(source), std::nullopt};
  // Rows beyond the bytes matter only when the file itself goes on: a whole file that is too short
  // reads as zeros there.
  if (landed.verdict.refusal ||
      (sizeBytes > bytes.size() && BytesRead(landed.verdict) > bytes.size())) {
    return landed;
  }
  const auto canvas = std::make_unique<ScreenCanvas>();
  DrawPixelRows(source, *canvas, landed.verdict);
  SlotPixels& pixels = landed.pixels.emplace();
  for (std::size_t y = 0; y < kSlotRows; ++y) {
    std::copy_n(
        canvas->image.begin() + static_cast<std::ptrdiff_t>(RowOffsetBytes(static_cast<int>(y))),
        kSlotRowBytes, pixels.begin() + static_cast<std::ptrdiff_t>(y * kSlotRowBytes));
  }
  return landed;
}

std::size_t LitPixels(const SlotPixels& pixels, std::size_t firstColumn, std::size_t firstRow) {
  std::size_t lit = 0;
  for (std::size_t y = firstRow; y < kSlotRows; ++y) {
    for (std::size_t x = firstColumn; x < 8 * kSlotRowBytes; ++x) {
      // Column 10 is in byte 1, shifted right by 5.
      lit += (pixels[y * kSlotRowBytes + x / 8] >> (7 - x % 8)) & 1u;
    }
  }
  return lit;
}

}  // namespace zarn::zarnfont
