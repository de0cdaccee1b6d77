#include "platform/terminal/canvas_console.h"

#include <utility>

#include "platform/streams/standard_streams.h"

namespace zarn::platform {

namespace {

constexpr int kOutput = 1;

// AfterIcon redraws at most about thirty times a second.
constexpr std::chrono::milliseconds kProgressInterval{33};

}  // namespace

CanvasConsole::CanvasConsole(ConsoleSides sides, CellSymbolSet symbols, ScreenCodes codes)
    : sides_(sides), symbols_(symbols), codes_(std::move(codes)) {}

void CanvasConsole::WriteOutput(std::string_view bytes) {
  WriteAllOrGiveUp(kOutput, bytes);
}

void CanvasConsole::EnterGraphics() {
  if (!sides_.outputIsConsole || inGraphics_) {
    return;
  }
  EnterCanvasScreen();
  inGraphics_ = true;
  shown_ = CellFrame{};
}

void CanvasConsole::LeaveGraphics() {
  LeaveCanvasScreen();
  inGraphics_ = false;
}

void CanvasConsole::Show(const ScreenCanvas& canvas, ShowMoment moment) {
  if (!sides_.outputIsConsole) {
    return;
  }
  if (!inGraphics_) {
    ShowOnStartupScreen(canvas);
    return;
  }
  if (moment == ShowMoment::AfterIcon &&
      std::chrono::steady_clock::now() - lastDraw_ < kProgressInterval) {
    return;
  }
  Draw(canvas);
}

void CanvasConsole::RedrawIfAsked() {
  if (!TakeRedrawRequest() || !inGraphics_ || !lastCanvas_) {
    return;
  }
  shown_ = CellFrame{};  // after a resume the screen was cleared; after a resize it may be
  Draw(*lastCanvas_);
}

void CanvasConsole::Draw(const ScreenCanvas& canvas) {
  if (TakeRedrawRequest()) {
    shown_ = CellFrame{};
  }
  const WindowSize window = CurrentWindowSize();
  const std::string bytes =
      RedrawBytes(shown_, RenderCells(canvas, window.columns, window.rows, symbols_),
                  codes_.clearScreen, codes_.cursorMoves);
  if (!bytes.empty()) {
    // One write for the whole frame, as far as the screen takes it.
    WriteAllOrGiveUp(kOutput, bytes);
  }
  Remember(canvas);
  lastDraw_ = std::chrono::steady_clock::now();
}

// Before the canvas screen was ever entered (a failure at the very start) the text goes onto the
// user's screen as plain lines: the rows down to the last one that holds anything.
void CanvasConsole::ShowOnStartupScreen(const ScreenCanvas& canvas) {
  if (lastCanvas_ && lastCanvas_->image == canvas.image) {
    return;
  }
  WriteAllOrGiveUp(kOutput, PlainLines(canvas, symbols_));
  Remember(canvas);
}

void CanvasConsole::Remember(const ScreenCanvas& canvas) {
  if (!lastCanvas_) {
    lastCanvas_ = std::make_unique<ScreenCanvas>();
  }
  *lastCanvas_ = canvas;
}

}  // namespace zarn::platform
