// A host console for the screen tests: logs every call in order and plays back scripted keys.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "screen/console_port.h"

namespace zarn::screen_test {

// Writes, pauses, mode changes and shows share one list, so a test can check their order across
// kinds. Key reads are only counted, not listed.
class CallLogConsole final : public ConsolePort {
 public:
  explicit CallLogConsole(bool outputIsConsole) : outputIsConsole_(outputIsConsole) {}

  bool OutputIsConsole() const override { return outputIsConsole_; }
  bool InputIsConsole() const override { return true; }

  void WriteOutput(std::string_view bytes) override {
    output.append(bytes);
    calls.push_back("write");
  }

  // The count rises even when nothing is queued. An exhausted script keeps answering with an empty
  // result, so an end of input is reported once for each time it is queued.
  KeyText ReadKey() override {
    ++keyReads;
    if (keys.empty()) {
      return KeyText{};
    }
    const KeyText key = keys.front();
    keys.pop_front();
    return key;
  }

  void PauseAndDiscardKeys() override { calls.push_back("pause"); }
  void EnterGraphics() override { calls.push_back("enter"); }
  void LeaveGraphics() override { calls.push_back("leave"); }

  void Show(const ScreenCanvas& canvas, ShowMoment moment) override {
    switch (moment) {
      case ShowMoment::BeforeKeyWait:
        calls.push_back("show:key-wait");
        break;
      case ShowMoment::AfterIcon:
        calls.push_back("show:icon");
        break;
      case ShowMoment::BeforeRestore:
        calls.push_back("show:restore");
        break;
    }
    // Grows by one with every show, so its entries line up with the "show:" entries in calls.
    shownModes.push_back(canvas.mode);
  }

  std::string output;
  std::vector<std::string> calls;
  std::vector<CanvasMode> shownModes;
  std::deque<KeyText> keys;  // empty results read as "nothing waiting"
  int keyReads = 0;

 private:
  bool outputIsConsole_;
};

inline KeyText Key(std::uint8_t code) {
  return KeyText{{code, 0}, 1, false};
}
// Queue this between keys to script a poll that finds nothing.
inline KeyText NoKey() {
  return KeyText{};
}
// Has length 0 like NoKey; only the final flag tells them apart.
inline KeyText EndOfInput() {
  return KeyText{{}, 0, true};
}

}  // namespace zarn::screen_test
