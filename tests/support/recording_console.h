// A stand-in for the host console in unit tests: it records every call in order, counts them,
// keeps what is written and what was shown last, and hands out scripted keys. It can claim to be
// the console or not.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "screen/console_port.h"

namespace zarn::testing {

inline KeyText Key(std::uint8_t code) {
  return KeyText{{code, 0}, 1, false};
}
inline KeyText NoKey() {
  return KeyText{};
}
inline KeyText EndOfInput() {
  return KeyText{{}, 0, true};
}

// A key as a test scripts it: a character ('k'), or any key text (NoKey(), EndOfInput()).
struct ScriptedKey {
  ScriptedKey(char code) : key(Key(static_cast<std::uint8_t>(code))) {}
  ScriptedKey(const KeyText& text) : key(text) {}
  KeyText key;
};

class RecordingConsole final : public ConsolePort {
 public:
  explicit RecordingConsole(bool isConsole = false) : RecordingConsole(isConsole, isConsole) {}
  RecordingConsole(bool outputIsConsole, bool inputIsConsole)
      : outputIsConsole_(outputIsConsole), inputIsConsole_(inputIsConsole) {}

  bool OutputIsConsole() const override { return outputIsConsole_; }
  bool InputIsConsole() const override { return inputIsConsole_; }
  void WriteOutput(std::string_view bytes) override;
  KeyText ReadKey() override;
  void PauseAndDiscardKeys() override;
  void EnterGraphics() override;
  void LeaveGraphics() override;
  void Show(const ScreenCanvas& canvas, ShowMoment moment) override;

  std::string output;
  // "write", "pause", "enter", "leave", "show:key-wait", "show:icon", "show:restore"
  std::vector<std::string> calls;
  // Once the script is used up: at the console no key is waiting, otherwise the input has ended.
  std::deque<ScriptedKey> keys;
  int readCalls = 0;  // every ReadKey
  int keysRead = 0;   // the reads that handed out a key
  int pauses = 0;
  int graphicsEntered = 0;
  int graphicsLeft = 0;
  int shows = 0;
  std::vector<CanvasMode> shownModes;
  ScreenCanvas lastShown;  // what the display showed last, e.g. just before the mode goes back

 private:
  bool outputIsConsole_;
  bool inputIsConsole_;
  int emptyReadsInARow_ = 0;
};

}  // namespace zarn::testing
