// The console policy every host shares, knowing no host: whether the canvas screen is on, what
// it shows, the canvas last drawn (drawn anew when the window asks), progress redraws at most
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
  virtual void EnterCanvasScreen() = 0;
  virtual void LeaveCanvasScreen() = 0;
  // Whether the window was resized or the screen cleared behind the program since the last call.
  virtual bool TakeRedrawRequest() = 0;

  void Draw(const ScreenCanvas& canvas);
  void ShowOnStartupScreen(const ScreenCanvas& canvas);
  void Remember(const ScreenCanvas& canvas);

  ConsoleSides sides_;
  CellSymbolSet symbols_;
  ScreenCodes codes_;
  bool inGraphics_ = false;
  CellFrame shown_;  // what the screen shows; empty after a clear
  std::unique_ptr<ScreenCanvas> lastCanvas_;
  std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace zarn::platform
