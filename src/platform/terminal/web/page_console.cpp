#include "platform/terminal/web/page_console.h"

#include <array>
#include <cstring>

#include "platform/streams/standard_streams.h"

namespace zarn::platform {

namespace {

constexpr std::uint8_t kSpaceBar = ' ';

std::vector<PageFrame>* recorded = nullptr;

// Each value of an image byte as its eight pixels, the leftmost first: a frame is spread a byte
// at a time, as a run at the page shows a dozen of them or more.
constexpr auto kSpreadBytes = [] {
  std::array<std::array<std::uint8_t, 8>, 256> spread{};
  for (std::size_t value = 0; value < spread.size(); ++value) {
    for (std::size_t bit = 0; bit < 8; ++bit) {
      spread[value][bit] = (value >> (7 - bit)) & 1u;
    }
  }
  return spread;
}();

std::vector<std::uint8_t> PixelsOf(const ScreenCanvas& canvas) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kScreenWidthPx) * kScreenHeightPx);
  std::uint8_t* pixel = pixels.data();
  for (int y = 0; y < kScreenHeightPx; ++y) {
    const std::uint8_t* row = canvas.image.data() + RowOffsetBytes(y);
    for (int column = 0; column < kBytesPerPixelRow; ++column, pixel += 8) {
      std::memcpy(pixel, kSpreadBytes[row[column]].data(), 8);
    }
  }
  return pixels;
}

}  // namespace

void RecordPageFrames(std::vector<PageFrame>* into) {
  recorded = into;
}

std::vector<PageFrame>* RecordedPageFrames() {
  return recorded;
}

void PageConsole::WriteOutput(std::string_view bytes) {
  WriteAllOrGiveUp(kStandardOutput, bytes);
}

KeyText PageConsole::ReadKey() {
  if (!frames_.empty()) {
    frames_.back().waited = true;
  }
  KeyText key;
  key.bytes[0] = kSpaceBar;
  key.length = 1;
  return key;
}

void PageConsole::Show(const ScreenCanvas& canvas, ShowMoment) {
  if (lastShown_ && lastShown_->image == canvas.image) {
    return;
  }
  frames_.push_back(PageFrame{PixelsOf(canvas), false});
  if (!lastShown_) {
    lastShown_ = std::make_unique<ScreenCanvas>(canvas);
    return;
  }
  *lastShown_ = canvas;
}

}  // namespace zarn::platform
