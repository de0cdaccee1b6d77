#include "conversion/bitmap_loader.h"

#include <algorithm>
#include <array>
#include <span>

#include "screen/canvas.h"

namespace zarn {

namespace {

constexpr std::int16_t kInfoHeaderBytes = 40;
constexpr std::int32_t kFileHeaderPosition = 1;
constexpr std::int32_t kInfoHeaderPosition = 15;
constexpr std::int32_t kPalettePosition = 55;  // after it the file stands at offset 62
constexpr std::int16_t kScreenRowsStored = 200;
constexpr std::int16_t kRowBytesStored = 639;  // a byte bound, not a pixel bound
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

// (width - 1) div 8 + 1 bytes a row, truncating toward zero; none when the quotient is negative.
std::size_t RowBytesFor(std::int16_t width) {
  const std::int16_t lastByte = static_cast<std::int16_t>(MinusOne16(width) / 8);
  return lastByte < 0 ? 0 : static_cast<std::size_t>(lastByte) + 1;
}

void Refuse(Screen& screen, OpenFileTable& files, RejectReason reason, const CallSite& site) {
  SoundBell(screen);
  PrintLine(screen, kRefusalFirstLine);
  PrintLine(screen, RejectReasonLine(reason));
  WaitForKey(screen);
  CloseAllFiles(files, site);
}

// Rows bottom first from offset 62, each read in one piece; only rows 0..199 and bytes 0..638
// of a row reach the image.
void CopyPixelRows(Screen& screen, OpenFileTable& files, std::int16_t width, std::int16_t height,
                   const CallSite& site) {
  const std::size_t rowBytes = RowBytesFor(width);
  const std::size_t storedBytes = std::min(rowBytes, static_cast<std::size_t>(kRowBytesStored));
  std::array<std::uint8_t, kMostRowBytes> row;
  const std::span<std::uint8_t> target(row.data(), rowBytes);
  for (std::int16_t y = MinusOne16(height); y >= 0; --y) {
    ReadBytesNext(files, kIconFileNumber, target, site);
    if (y >= kScreenRowsStored) {
      continue;
    }
    const std::size_t rowStart = RowOffsetBytes(y);
    for (std::size_t x = 0; x < storedBytes; ++x) {
      StoreScreenByte(screen.canvas, static_cast<std::uint16_t>(rowStart + x), row[x]);
    }
  }
}

}  // namespace

std::string_view RejectReasonLine(RejectReason reason) {
  switch (reason) {
    case RejectReason::TooManyColours:
      return "I can only process 2 color (B/W) images.";
    case RejectReason::NotWindowsBmp:
      return "I can only process Window BMP style pictures.";
    case RejectReason::NotBmp:
      return "I can only load BMP files.";
  }
  return {};
}

std::optional<RejectReason> LoadBitmap(Screen& screen, OpenFileTable& files,
                                       std::string_view name12, const CallSite& site) {
  OpenByteFile(files, name12, kIconFileNumber, site);

  std::array<std::uint8_t, 14> fileHeader;
  ReadBytesAt(files, kIconFileNumber, kFileHeaderPosition, fileHeader, site);

  std::array<std::uint8_t, 4> infoSizeField;
  ReadBytesAt(files, kIconFileNumber, kInfoHeaderPosition, infoSizeField, site);
  if (Int16At(infoSizeField, 0) != kInfoHeaderBytes) {
    Refuse(screen, files, RejectReason::NotWindowsBmp, site);
    return RejectReason::NotWindowsBmp;
  }

  std::array<std::uint8_t, 40> infoHeader;
  ReadBytesAt(files, kIconFileNumber, kInfoHeaderPosition, infoHeader, site);
  if (Int16At(infoHeader, 14) > 1) {
    Refuse(screen, files, RejectReason::TooManyColours, site);
    return RejectReason::TooManyColours;
  }

  // Read, never applied: a set bit is a lit pixel whatever the palette says.
  std::array<std::uint8_t, 8> palette;
  ReadBytesAt(files, kIconFileNumber, kPalettePosition, palette, site);

  if (fileHeader[0] != 'B' || fileHeader[1] != 'M') {
    Refuse(screen, files, RejectReason::NotBmp, site);
    return RejectReason::NotBmp;
  }

  // Only the low halves of the 32-bit fields count.
  const std::int16_t width = Int16At(infoHeader, 4);
  const std::int16_t height = Int16At(infoHeader, 8);
  CopyPixelRows(screen, files, width, height, site);
  CloseAllFiles(files, site);
  return std::nullopt;
}

}  // namespace zarn
