/*
 * Judges a BMP by its headers and copies its pixel rows into the screen image, taking the bytes
 * from a BitmapByteSource. JudgeBitmap has to come first: its palette read leaves the source just
 * before the pixel rows, and DrawPixelRows reads on from there without seeking. The verdict hands
 * over width and height, which are set only when nothing was refused.
 */
#include "conversion/bitmap_bytes.h"

#include <algorithm>
#include <array>

namespace zarn {

namespace {

constexpr std::int16_t kInfoHeaderBytes = 40;
constexpr std::int32_t kFileHeaderPosition = 1;
// Positions count from 1, so 15 is offset 14, right behind the 14-byte file header, and 55 is
// offset 54, right behind the 40-byte info header.
constexpr std::int32_t kInfoHeaderPosition = 15;
constexpr std::int32_t kPalettePosition = 55;  // after it the file stands at offset 62
constexpr std::int16_t kScreenRowsStored = 200;
constexpr std::size_t kRowBytesStored = 639;  // a byte bound, not a pixel bound
// (width - 1) div 8 + 1 is at most 32767 div 8 + 1.
constexpr std::size_t kMostRowBytes = 4096;

// Signed 16-bit value of two little-endian bytes.
std::int16_t Int16At(std::span<const std::uint8_t> bytes, std::size_t offset) {
  const auto word = static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
  return static_cast<std::int16_t>(word);
}

// a - 1 in 16 bits: -32768 - 1 wraps to 32767.
std::int16_t MinusOne16(std::int16_t a) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(a - 1));
}

}  // namespace

std::string_view RejectReasonLine(RejectReason reason) {
  switch (reason) {
    case RejectReason::TooManyColours: return "I can only process 2 color (B/W) images.";
    case RejectReason::NotWindowsBmp: return "I can only process Window BMP style pictures.";
    case RejectReason::NotBmp: return "I can only load BMP files.";
  }
  return {};
}

std::size_t RowBytesFor(std::int16_t widthPx) {
  // Division truncates toward zero: width 64 gives 63 / 8 + 1 = 8 bytes, 65 gives 9, and 0 gives
  // -1 / 8 + 1 = 1. Width -32768 wraps to 32767 and gives 4096, the full row buffer.
  const auto lastByte = static_cast<std::int16_t>(MinusOne16(widthPx) / 8);
  return lastByte < 0 ? 0 : static_cast<std::size_t>(lastByte) + 1;
}

BitmapVerdict JudgeBitmap(BitmapByteSource& source) {
  BitmapVerdict verdict;
  std::array<std::uint8_t, 14> fileHeader;
  source.ReadAt(kFileHeaderPosition, fileHeader);

  std::array<std::uint8_t, 4> infoSizeField;
  source.ReadAt(kInfoHeaderPosition, infoSizeField);
  if (Int16At(infoSizeField, 0) != kInfoHeaderBytes) {
    verdict.refusal = RejectReason::NotWindowsBmp;
    return verdict;
  }

  std::array<std::uint8_t, 40> infoHeader;
  source.ReadAt(kInfoHeaderPosition, infoHeader);
  if (Int16At(infoHeader, 14) > 1) {
    verdict.refusal = RejectReason::TooManyColours;
    return verdict;
  }

  // Read, never applied: a set bit is a lit pixel whatever the palette says.
  std::array<std::uint8_t, 8> palette;
  source.ReadAt(kPalettePosition, palette);

  // Tested last although read first, so a file that also fails the size or colour check is refused
  // for that instead.
  if (fileHeader[0] != 'B' || fileHeader[1] != 'M') {
    verdict.refusal = RejectReason::NotBmp;
    return verdict;
  }

  // Only the low halves of the 32-bit fields count.
  verdict.widthPx = Int16At(infoHeader, 4);
  verdict.height = Int16At(infoHeader, 8);
  return verdict;
}

void DrawPixelRows(BitmapByteSource& source, ScreenCanvas& canvas, const BitmapVerdict& verdict) {
  const std::size_t rowBytes = RowBytesFor(verdict.widthPx);
  const std::size_t storedBytes = std::min(rowBytes, kRowBytesStored);
  std::array<std::uint8_t, kMostRowBytes> row;
  const std::span<std::uint8_t> target(row.data(), rowBytes);
  for (std::int16_t y = MinusOne16(verdict.height); y >= 0; --y) {
    // Rows from 200 up are read all the same, because the read is what moves the source on to the
    // next row.
    source.ReadNext(target);
    if (y >= kScreenRowsStored) {
      continue;
    }
    const std::size_t rowStart = RowOffsetBytes(y);
    for (std::size_t xByte = 0; xByte < storedBytes; ++xByte) {
      StoreScreenByte(canvas, static_cast<std::uint16_t>(rowStart + xByte), row[xByte]);
    }
  }
}

}  // namespace zarn
