// The console when standard input and output are pipes or files: text leaves as plain bytes,
// keys are the bytes of standard input, and nothing is drawn.
#pragma once

#include <string_view>

#include "screen/console_port.h"

namespace zarn::platform {

class StreamConsole final : public ConsolePort {
 public:
  bool OutputIsConsole() const override { return false; }
  bool InputIsConsole() const override { return false; }
  // All bytes to standard output; a closed pipe or any other failure is ignored, so that a
  // reader that went away never stops the conversion.
  void WriteOutput(std::string_view bytes) override;
  // One byte of standard input; its end, or a closed or unreadable input, is endOfInput.
  KeyText ReadKey() override;
  void PauseAndDiscardKeys() override {}
  void EnterGraphics() override {}
  void LeaveGraphics() override {}
  void Show(const ScreenCanvas&, ShowMoment) override {}
};

// Plain writes for the command line's own messages; failures are ignored.
void WriteToStandardOutput(std::string_view bytes);
void WriteToStandardError(std::string_view bytes);

}  // namespace zarn::platform
