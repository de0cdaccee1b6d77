// The console policy every host shares, knowing no host: whether the canvas screen is on, what
// it shows, the canvas last drawn (drawn anew, from its cells, when the window asks), progress
// redraws at most
// about thirty times a second, and plain lines on the user's own screen before the canvas
// screen was ever entered. Its bytes go out through the host's standard output; a host adds
// only what differs: the window's size, entering and leaving the canvas screen, and reading
// keys.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "render/cell_frame.h"
#include "render/cell_symbols.h"
#include "screen/console_port.h"

namespace zarn::platform {

struct ConsoleSides {
  bool inputIsConsole = false;   // descriptor 0
  bool outputIsConsole = false;  // descriptor 1: a console that can draw the canvas
};

struct WindowSize {
  int columns = 0;
  int rows = 0;
};

// The bytes that draw on the host's screen.
struct ScreenCodes {
  std::string clearScreen;  // clears the screen and homes the cursor
  CursorMoves cursorMoves;
};

class CanvasConsole : public ConsolePort {
 public:
  CanvasConsole(const CanvasConsole&) = delete;
  CanvasConsole& operator=(const CanvasConsole&) = delete;

  bool OutputIsConsole() const final { return sides_.outputIsConsole; }
  bool InputIsConsole() const final { return sides_.inputIsConsole; }
  void WriteOutput(std::string_view bytes) final;
  void EnterGraphics() final;
  void LeaveGraphics() final;
  void Show(const ScreenCanvas& canvas, ShowMoment moment) final;

 protected:
  CanvasConsole(ConsoleSides sides, CellSymbolSet symbols, ScreenCodes codes);

  // Where the host reads or waits for keys: draws the last canvas again, from a cleared screen,
  // when the window asked for it since the last look.
  void RedrawIfAsked();

 private:
  virtual WindowSize CurrentWindowSize() = 0;
  // Enters the canvas screen and writes then on it; the first frame goes with the entering.
  virtual void EnterCanvasScreen(std::string_view then) = 0;
  // Writes before on the canvas screen and leaves it: the last frame goes with the leaving.
  virtual void LeaveCanvasScreen(std::string_view before) = 0;
  // Whether the window was resized or the screen cleared behind the program since the last call.
  virtual bool TakeRedrawRequest() = 0;

  void Draw(const ScreenCanvas& canvas, bool holdForLeaving);
  // Writes bytes on the canvas screen, entering it first where that still waits, after any held
  // frame.
  void Send(std::string_view bytes);
  void ShowOnStartupScreen(const ScreenCanvas& canvas);

  ConsoleSides sides_;
  CellSymbolSet symbols_;
  ScreenCodes codes_;
  bool inGraphics_ = false;
  bool enterPending_ = false;  // in graphics, the canvas screen not yet entered
  std::string held_;           // the frame drawn just before leaving, sent with the leaving
  ShownCanvas shown_;          // what the screen shows, and the last canvas's cells
  // The canvas last put on the user's screen as plain lines, so that the same one is not put
  // there twice; none once the canvas screen was drawn on.
  std::unique_ptr<ScreenCanvas> startupCanvas_;
  std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace zarn::platform
