// A stand-in for the host console in unit tests: it records what is written and hands out
// queued keys, and can claim to be the console or not.
#pragma once

#include <deque>
#include <string>

#include "screen/console_port.h"

namespace zarn::testing {

class RecordingConsole final : public ConsolePort {
 public:
  explicit RecordingConsole(bool isConsole = false) : isConsole_(isConsole) {}

  bool OutputIsConsole() const override { return isConsole_; }
  bool InputIsConsole() const override { return isConsole_; }
  void WriteOutput(std::string_view bytes) override { output.append(bytes); }
  KeyText ReadKey() override;
  void PauseAndDiscardKeys() override { ++pauses; }
  void EnterGraphics() override { ++graphicsEntered; }
  void LeaveGraphics() override { ++graphicsLeft; }
  void Show(const ScreenCanvas& canvas, ShowMoment) override {
    ++shows;
    lastShown = canvas;
  }

  std::string output;
  std::deque<char> keys;  // at the console an empty queue means no key waiting, else end of input
  int keysRead = 0;
  int pauses = 0;
  int graphicsEntered = 0;
  int graphicsLeft = 0;
  int shows = 0;
  ScreenCanvas lastShown;  // what the display showed last, e.g. just before the mode goes back

 private:
  bool isConsole_;
};

}  // namespace zarn::testing
