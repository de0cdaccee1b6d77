#include "screen/canvas.h"

#include <algorithm>

#include "screen/canvas_internal.h"
#include "screen/glyphs.h"

namespace zarn {

namespace {

constexpr std::size_t kOddRowBankOffset = 8192;
constexpr std::size_t kBytesPerTextRowPerBank = 4 * kBytesPerPixelRow;  // 4 pixel rows a bank
constexpr int kLastTextRegionRow = kScrollingTextRows;

}  // namespace

void SelectGraphicsMode(ScreenCanvas& canvas) {
  if (canvas.mode == CanvasMode::Graphics) {
    return;
  }
  canvas.mode = CanvasMode::Graphics;
  canvas.image.fill(0);
  canvas.cursorRow = 1;
  canvas.cursorColumn = 1;
}

// Leaving the graphics mode clears the display: the image does not survive the switch.
void SelectStartupMode(ScreenCanvas& canvas) {
  canvas.mode = CanvasMode::StartUp;
  canvas.image.fill(0);
  canvas.cursorRow = 1;
  canvas.cursorColumn = 1;
}

// The bytes outside the pixel rows are never shown, so clearing them too is harmless.
void ClearScreen(ScreenCanvas& canvas) {
  canvas.image.fill(0);
  canvas.cursorRow = 1;
  canvas.cursorColumn = 1;
}

void DrawCharacter(ScreenCanvas& canvas, std::uint8_t code) {
  const int row = canvas.cursorRow;
  const int column = canvas.cursorColumn;
  if (row < 1 || row > kTextRows || column < 1 || column > kTextColumns) {
    return;  // column 81 is "row full", not a cell
  }
  const Glyph& glyph = GlyphFor(code);
  const std::size_t cellBase = kBytesPerTextRowPerBank * static_cast<std::size_t>(row - 1) +
                               static_cast<std::size_t>(column - 1);
  for (std::size_t k = 0; k < glyph.size(); ++k) {
    const std::size_t offset = kOddRowBankOffset * (k % 2) + kBytesPerPixelRow * (k / 2) + cellBase;
    canvas.image[offset] = glyph[k];
  }
}

// Text rows 2..24 move to rows 1..23 in each bank; row 24 is cleared, row 25 stays.
void ScrollTextRegion(ScreenCanvas& canvas) {
  const std::size_t regionBytes = kBytesPerTextRowPerBank * kLastTextRegionRow;
  for (std::size_t bank : {std::size_t{0}, kOddRowBankOffset}) {
    auto* const first = canvas.image.data() + bank;
    std::copy(first + kBytesPerTextRowPerBank, first + regionBytes, first);
    std::fill(first + regionBytes - kBytesPerTextRowPerBank, first + regionBytes, 0);
  }
}

void LineEnd(ScreenCanvas& canvas) {
  canvas.cursorColumn = 1;
  if (canvas.cursorRow < kLastTextRegionRow) {
    ++canvas.cursorRow;
    return;
  }
  ScrollTextRegion(canvas);
  canvas.cursorRow = kLastTextRegionRow;
}

void DrawTextLine(ScreenCanvas& canvas, std::string_view text) {
  const std::size_t positionsLeft =
      canvas.cursorColumn > kTextColumns
          ? 0
          : static_cast<std::size_t>(kTextColumns + 1 - canvas.cursorColumn);
  if (text.size() > positionsLeft && canvas.cursorColumn != 1) {
    LineEnd(canvas);
  }
  for (char ch : text) {
    if (canvas.cursorColumn > kTextColumns) {
      LineEnd(canvas);
    }
    DrawCharacter(canvas, static_cast<std::uint8_t>(ch));
    ++canvas.cursorColumn;
  }
  LineEnd(canvas);
}

void SetCursor(ScreenCanvas& canvas, std::int16_t row, std::int16_t column, const CallSite& site) {
  if (row < 1 || row > kTextRows || column < 1 || column > kTextColumns) {
    Raise(ErrorNumber::IllegalFunctionCall, site);
  }
  canvas.cursorRow = row;
  canvas.cursorColumn = column;
}

void StoreScreenByte(ScreenCanvas& canvas, std::uint16_t offset, std::uint8_t value) {
  if (offset >= kScreenImageBytes) {
    return;  // beyond the image: the model has nothing there to change
  }
  canvas.image[offset] = value;
}

}  // namespace zarn
