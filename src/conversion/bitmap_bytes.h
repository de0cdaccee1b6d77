// The loader's decisions and its drawing, over any source of an icon file's bytes: the
// converter feeds them from its numbered file, zarnfont's check from a read-only copy of the
// file's head. Both see the same reads in the same order, so they cannot drift apart.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "screen/canvas.h"

namespace zarn {

// Why a file was refused; the values are the loader's own numbering of its checks.
enum class RejectReason : std::uint8_t {
  TooManyColours = 0,  // bits per pixel above 1
  NotWindowsBmp = 1,   // info-header size other than 40
  NotBmp = 2,          // signature other than "BM"
};

inline constexpr std::string_view kRefusalFirstLine =
    "I have a problem -- I could not load the file because...";

// The second line of a refusal.
std::string_view RejectReasonLine(RejectReason reason);

// Positions count from 1; bytes past the end of the file read as zero bytes.
class BitmapByteSource {
 public:
  virtual void ReadAt(std::int32_t position, std::span<std::uint8_t> target) = 0;
  virtual void ReadNext(std::span<std::uint8_t> target) = 0;

 protected:
  ~BitmapByteSource() = default;
};

// Where the pixel rows begin, whatever the file header says.
inline constexpr std::size_t kPixelRowsOffset = 62;

struct BitmapVerdict {
  std::optional<RejectReason> refusal;  // nullopt: the picture is drawn
  std::int16_t widthPx = 0;             // the low halves of the fields, as the loader takes them
  std::int16_t height = 0;
};

// Reads the headers as the loader does (file header, size field, info header, palette) and
// makes its three checks in its order; stops reading at the first that fails. On acceptance
// the source stands at offset 62.
BitmapVerdict JudgeBitmap(BitmapByteSource& source);

// (width - 1) div 8 + 1 bytes a row, formed in 16 bits; none when the quotient is negative.
std::size_t RowBytesFor(std::int16_t widthPx);

// Rows bottom first from the source's position, each read in one piece; only rows 0..199 and
// bytes 0..638 of a row reach the image.
void DrawPixelRows(BitmapByteSource& source, ScreenCanvas& canvas, const BitmapVerdict& verdict);

}  // namespace zarn
