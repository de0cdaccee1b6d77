// The console as drawing sees it: it claims to be the console, shows nothing, writes nothing,
// and has a key waiting whenever one is asked for.
#pragma once

#include <string_view>

#include "screen/console_port.h"

namespace zarn::bench {

class SilentConsole final : public ConsolePort {
 public:
  bool OutputIsConsole() const override { return true; }
  bool InputIsConsole() const override { return true; }
  void WriteOutput(std::string_view) override {}
  KeyText ReadKey() override {
    KeyText key;
    key.length = 1;
    key.bytes[0] = ' ';
    return key;
  }
  void PauseAndDiscardKeys() override {}
  void EnterGraphics() override {}
  void LeaveGraphics() override {}
  void Show(const ScreenCanvas&, ShowMoment) override {}
};

}  // namespace zarn::bench
