#include "platform/terminal/canvas_console.h"

#include <utility>

#include "platform/streams/standard_streams.h"

namespace zarn::platform {

namespace {

// AfterIcon redraws at most about thirty times a second.
constexpr std::chrono::milliseconds kProgressInterval{33};

}  // namespace

CanvasConsole::CanvasConsole(ConsoleSides sides, CellSymbolSet symbols, ScreenCodes codes)
    : sides_(sides), symbols_(symbols), codes_(std::move(codes)) {}

void CanvasConsole::WriteOutput(std::string_view bytes) {
  if (inGraphics_) {
    Send(bytes);
    return;
  }
  WriteAllOrGiveUp(kStandardOutput, bytes);
}

// Entering waits for the first frame, so that both go to the terminal in one write.
void CanvasConsole::EnterGraphics() {
  if (!sides_.outputIsConsole || inGraphics_) {
    return;
  }
  inGraphics_ = true;
  enterPending_ = true;
  shown_.cleared = true;
}

void CanvasConsole::LeaveGraphics() {
  if (enterPending_) {
    enterPending_ = false;
    EnterCanvasScreen({});
  }
  LeaveCanvasScreen(std::exchange(held_, std::string()));
  inGraphics_ = false;
}

void CanvasConsole::Send(std::string_view bytes) {
  if (enterPending_) {
    enterPending_ = false;
    EnterCanvasScreen(bytes);  // nothing is held before the screen was entered
    return;
  }
  if (!held_.empty()) {
    WriteAllOrGiveUp(kStandardOutput, std::exchange(held_, std::string()));
  }
  if (!bytes.empty()) {
    // One write for the whole frame, as far as the screen takes it.
    WriteAllOrGiveUp(kStandardOutput, bytes);
  }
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
  Draw(canvas, moment == ShowMoment::BeforeRestore);
}

void CanvasConsole::RedrawIfAsked() {
  if (!TakeRedrawRequest() || !inGraphics_ || shown_.grid.cells.empty()) {
    return;
  }
  // After a resume the screen was cleared; after a resize it may be.
  const WindowSize window = CurrentWindowSize();
  Send(RedrawLastCanvas(shown_, window.columns, window.rows, codes_.clearScreen,
                        codes_.cursorMoves));
  lastDraw_ = std::chrono::steady_clock::now();
}

void CanvasConsole::Draw(const ScreenCanvas& canvas, bool holdForLeaving) {
  if (TakeRedrawRequest()) {
    shown_.cleared = true;
  }
  const WindowSize window = CurrentWindowSize();
  const std::string bytes = RedrawCanvas(shown_, canvas, window.columns, window.rows, symbols_,
                                         codes_.clearScreen, codes_.cursorMoves);
  if (holdForLeaving && !enterPending_) {
    held_ += bytes;
  } else {
    Send(bytes);
  }
  startupCanvas_.reset();
  lastDraw_ = std::chrono::steady_clock::now();
}

// Before the canvas screen was ever entered (a failure at the very start) the text goes onto the
// user's screen as plain lines: the rows down to the last one that holds anything.
void CanvasConsole::ShowOnStartupScreen(const ScreenCanvas& canvas) {
  if (startupCanvas_ && startupCanvas_->image == canvas.image) {
    return;
  }
  WriteAllOrGiveUp(kStandardOutput, PlainLines(canvas, symbols_));
  if (!startupCanvas_) {
    startupCanvas_ =
        std::make_unique<ScreenCanvas>(canvas);  // a copy, not a cleared one copied over
  } else {
    *startupCanvas_ = canvas;
  }
}

}  // namespace zarn::platform
