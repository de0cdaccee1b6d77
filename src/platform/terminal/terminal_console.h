// The console when standard input or standard output is a terminal: the canvas drawn in terminal
// cells on the alternate screen, keys read without waiting, the terminal handed back at the end.
// A side that is not a terminal behaves as a stream: lines as bytes, keys as bytes of input.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/terminal/terminal_caps.h"
#include "platform/terminal/terminal_render.h"
#include "screen/console_port.h"

namespace zarn::platform {

struct TerminalSides {
  bool inputIsTerminal = false;   // descriptor 0
  bool outputIsTerminal = false;  // descriptor 1
};

class TerminalConsole final : public ConsolePort {
 public:
  explicit TerminalConsole(TerminalSides sides);
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  bool OutputIsConsole() const override { return sides_.outputIsTerminal; }
  bool InputIsConsole() const override { return sides_.inputIsTerminal; }
  void WriteOutput(std::string_view bytes) override;
  KeyText ReadKey() override;
  void IdleUntilInput() override;
  void PauseAndDiscardKeys() override;
  void EnterGraphics() override;
  void LeaveGraphics() override;
  void Show(const ScreenCanvas& canvas, ShowMoment moment) override;

 private:
  KeyText ReadTerminalKey();
  KeyText ReadStreamByte();
  // Reads what the keyboard has sent, waiting at most timeout for the first byte. False when
  // the terminal has hung up.
  bool TakeInput(std::chrono::milliseconds timeout);
  void RedrawIfAsked();
  void Draw(const ScreenCanvas& canvas);
  void ShowOnStartupScreen(const ScreenCanvas& canvas);

  TerminalSides sides_;
  TerminalCapabilities caps_;
  CellSymbolSet symbols_ = CellSymbolSet::Ascii;
  std::vector<std::uint8_t> pendingInput_;
  bool inGraphics_ = false;
  CellFrame shown_;  // what the terminal shows; empty after a clear
  std::unique_ptr<ScreenCanvas> lastCanvas_;
  std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace zarn::platform
