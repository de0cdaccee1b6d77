// What the screen needs from the host console. The platform implements it; the canvas model
// stays free of terminals and file descriptors.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "screen/canvas.h"

namespace zarn {

// The result of one key read: 0 bytes (nothing waiting), 1 byte (a character code) or 2 bytes
// (0 and a scan code). endOfInput marks a non-console input that has no byte left.
struct KeyText {
  std::array<std::uint8_t, 2> bytes{};
  std::uint8_t length = 0;
  bool endOfInput = false;

  bool empty() const { return length == 0; }
};

// The moments at which the shown picture is brought up to date.
enum class ShowMoment { BeforeKeyWait, AfterIcon, BeforeRestore };

class ConsolePort {
 public:
  virtual ~ConsolePort() = default;

  virtual bool OutputIsConsole() const = 0;
  virtual bool InputIsConsole() const = 0;

  // Direct console output: the bytes reach standard output unchanged (used when it is not the
  // console, and for the bell at the console).
  virtual void WriteOutput(std::string_view bytes) = 0;

  // Never blocks at the console. With input that is not the console it reads one byte.
  virtual KeyText ReadKey() = 0;

  // Called between reads of a key wait that found nothing: blocks until input may be there
  // (or briefly), so that a wait does not spin. A console that always has input does nothing.
  virtual void IdleUntilInput() {}

  // The report's wait: a short pause, then every waiting key press is dropped.
  virtual void PauseAndDiscardKeys() = 0;

  // Switch the display to the canvas, and back to what the user had.
  virtual void EnterGraphics() = 0;
  virtual void LeaveGraphics() = 0;

  virtual void Show(const ScreenCanvas& canvas, ShowMoment moment) = 0;
};

}  // namespace zarn
