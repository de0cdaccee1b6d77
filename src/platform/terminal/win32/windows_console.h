// The console when standard input or standard output is a Windows console: the canvas drawn
// with virtual-terminal sequences on the alternate screen, keys from the console's input events,
// the console handed back at the end. A side that is not a console behaves as a stream: lines
// as bytes, keys as bytes of input. An output console without virtual-terminal sequences
// counts as a stream too: it gets the plain lines.
#pragma once

#include "platform/terminal/canvas_console.h"

namespace zarn::platform {

class WindowsConsole final : public CanvasConsole {
 public:
  explicit WindowsConsole(ConsoleSides sides);
  ~WindowsConsole() override;

  KeyText ReadKey() override;
  void IdleUntilInput() override;
  void PauseAndDiscardKeys() override;

 private:
  WindowSize CurrentWindowSize() override;
  void EnterCanvasScreen(std::string_view then) override;
  void LeaveCanvasScreen(std::string_view before) override;
  bool TakeRedrawRequest() override;

  KeyText ReadConsoleKey();

  bool redrawAsked_ = false;  // the window changed size
};

}  // namespace zarn::platform
