// The 640 x 200 one-bit graphics screen as plain data: its interleaved image, text grid and
// cursor. Nothing here knows how (or whether) the canvas is shown.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "errors/error.h"

namespace zarn {

inline constexpr std::size_t kScreenImageBytes = 16384;
inline constexpr int kScreenWidthPx = 640;
inline constexpr int kScreenHeightPx = 200;
inline constexpr int kBytesPerPixelRow = 80;
inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kScrollingTextRows = 24;  // rows 1..24 scroll; row 25 stands outside
inline constexpr int kCellSizePx = 8;

enum class CanvasMode { StartUp, Graphics };

struct ScreenCanvas {
  CanvasMode mode = CanvasMode::StartUp;
  std::array<std::uint8_t, kScreenImageBytes> image{};
  // 1-based text position of the next character; column 81 only inside PrintLine.
  std::int16_t cursorRow = 1;
  std::int16_t cursorColumn = 1;
};

// Byte offset in the image of the first byte of pixel row y: 8192 x (y mod 2) + 80 x (y div 2).
constexpr std::size_t RowOffsetBytes(int y) {
  return 8192u * static_cast<std::size_t>(y % 2) + 80u * static_cast<std::size_t>(y / 2);
}

// Model side of the mode switch: selecting graphics clears the image and homes the cursor,
// unless the canvas is in graphics mode already.
void SelectGraphicsMode(ScreenCanvas& canvas);
void SelectStartupMode(ScreenCanvas& canvas);

void ClearScreen(ScreenCanvas& canvas);

// The canvas half of PrintLine: fit check, wrap at column 81, closing line end.
void DrawTextLine(ScreenCanvas& canvas, std::string_view text);

void SetCursor(ScreenCanvas& canvas, std::int16_t row, std::int16_t column,
               const CallSite& site = CallSite::current());

// A store at 16384 or beyond lies outside the image and is ignored.
void StoreScreenByte(ScreenCanvas& canvas, std::uint16_t offset, std::uint8_t value);

}  // namespace zarn
