// The console when standard input or standard output is a Windows console: the canvas drawn
// with virtual-terminal sequences on the alternate screen, keys from the console's input events,
// the console handed back at the end. A side that is not a console behaves as a stream: lines
// as bytes, keys as bytes of input. An output console without virtual-terminal sequences
// counts as a stream too: it gets the plain lines.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/terminal/terminal_render.h"
#include "screen/console_port.h"

namespace zarn::platform {

struct ConsoleSides {
  bool inputIsConsole = false;
  bool outputIsConsole = false;
};

class WindowsConsole final : public ConsolePort {
 public:
  explicit WindowsConsole(ConsoleSides sides);
  ~WindowsConsole() override;
  WindowsConsole(const WindowsConsole&) = delete;
  WindowsConsole& operator=(const WindowsConsole&) = delete;

  bool OutputIsConsole() const override { return sides_.outputIsConsole; }
  bool InputIsConsole() const override { return sides_.inputIsConsole; }
  void WriteOutput(std::string_view bytes) override;
  KeyText ReadKey() override;
  void IdleUntilInput() override;
  void PauseAndDiscardKeys() override;
  void EnterGraphics() override;
  void LeaveGraphics() override;
  void Show(const ScreenCanvas& canvas, ShowMoment moment) override;

 private:
  KeyText ReadConsoleKey();
  void Draw(const ScreenCanvas& canvas);

  ConsoleSides sides_;
  CellSymbolSet symbols_ = CellSymbolSet::Ascii;
  CursorMoves cursorMoves_;
  bool inGraphics_ = false;
  bool redrawAsked_ = false;  // the window changed size
  CellFrame shown_;
  std::unique_ptr<ScreenCanvas> lastCanvas_;
  std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace zarn::platform
