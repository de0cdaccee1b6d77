// The console when standard input or standard output is a terminal: the canvas drawn in terminal
// cells on the alternate screen, keys read without waiting, the terminal handed back at the end.
// A side that is not a terminal behaves as a stream: lines as bytes, keys as bytes of input.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/terminal/canvas_console.h"
#include "platform/terminal/posix/terminal_description.h"

namespace zarn::platform {

class TerminalConsole final : public CanvasConsole {
 public:
  explicit TerminalConsole(ConsoleSides sides);
  ~TerminalConsole() override;

  KeyText ReadKey() override;
  void IdleUntilInput() override;
  void PauseAndDiscardKeys() override;

 private:
  TerminalConsole(ConsoleSides sides, TerminalCapabilities caps);

  WindowSize CurrentWindowSize() override;
  void EnterCanvasScreen(std::string_view then) override;
  void LeaveCanvasScreen(std::string_view before) override;
  bool TakeRedrawRequest() override;

  KeyText ReadTerminalKey();
  KeyText ReadStreamByte();
  // Reads what the keyboard has sent, waiting at most timeout for the first byte. False when
  // the terminal has hung up.
  bool TakeInput(std::chrono::milliseconds timeout);

  TerminalCapabilities caps_;
  std::vector<std::uint8_t> pendingInput_;
};

}  // namespace zarn::platform
