#include "platform/terminal/web/page_console.h"

#include "platform/streams/standard_streams.h"

namespace zarn::platform {

namespace {

constexpr int kStandardOutput = 1;
constexpr std::uint8_t kSpaceBar = ' ';

std::vector<PageFrame>* recorded = nullptr;

std::vector<std::uint8_t> PixelsOf(const ScreenCanvas& canvas) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kScreenWidthPx) * kScreenHeightPx);
  auto pixel = pixels.begin();
  for (int y = 0; y < kScreenHeightPx; ++y) {
    const std::uint8_t* row = canvas.image.data() + RowOffsetBytes(y);
    for (int x = 0; x < kScreenWidthPx; ++x) {
      *pixel++ = (row[x / 8] >> (7 - x % 8)) & 1u;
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
