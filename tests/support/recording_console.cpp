/*
 * Answers the console port from memory: most calls add to a count and to the ordered list of
 * calls, so a test can check both totals and sequence. Reading a key is counted but not listed,
 * and takes the next scripted key, if one is left.
 */
#include "support/recording_console.h"

#include <stdexcept>

namespace zarn::testing {

namespace {

// A console key wait that no scripted key can end would spin forever.
constexpr int kMostEmptyReadsInARow = 100000;

}  // namespace

void RecordingConsole::WriteOutput(std::string_view bytes) {
  output.append(bytes);
  calls.push_back("write");
}

KeyText RecordingConsole::ReadKey() {
  ++readCalls;
  KeyText key;
  if (!keys.empty()) {
    key = keys.front().key;
    keys.pop_front();
  } else if (!inputIsConsole_) {
    key = EndOfInput();
  }
  if (!key.empty()) {
    ++keysRead;
  }
  // A key or the end of input sets the count back to zero, so only an unbroken run of empty reads
  // adds up. The 100001st in a row throws and so ends a wait that would hang the test.
  emptyReadsInARow_ = key.empty() && !key.endOfInput ? emptyReadsInARow_ + 1 : 0;
  if (emptyReadsInARow_ > kMostEmptyReadsInARow) {
    throw std::logic_error("console key wait with no key queued");
  }
  return key;
}

void RecordingConsole::PauseAndDiscardKeys() {
  ++pauses;
  calls.push_back("pause");
}

void RecordingConsole::EnterGraphics() {
  ++graphicsEntered;
  calls.push_back("enter");
}

void RecordingConsole::LeaveGraphics() {
  ++graphicsLeft;
  calls.push_back("leave");
}

void RecordingConsole::Show(const ScreenCanvas& canvas, ShowMoment moment) {
  ++shows;
  switch (moment) {
    case ShowMoment::BeforeKeyWait: calls.push_back("show:key-wait"); break;
    case ShowMoment::AfterIcon: calls.push_back("show:icon"); break;
    case ShowMoment::BeforeRestore: calls.push_back("show:restore"); break;
  }
  shownModes.push_back(canvas.mode);
  lastShown = canvas;
}

}  // namespace zarn::testing
