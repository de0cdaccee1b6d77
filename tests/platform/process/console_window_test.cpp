#include "platform/process/console_window.h"

#include <gtest/gtest.h>

#include <vector>

namespace zarn::platform {
namespace {

struct WindowCase {
  ConsoleWindowFacts facts;
  bool holds;
};

// Only a console of this process's own, with a key to read and a screen to see the prompt on,
// is held open: one that a shell shares (2 or more), no console (0, also every POSIX terminal),
// or a side that is redirected never waits.
TEST(ConsoleWindow, HeldOpenOnlyWhenThisProcessAloneHasTheConsole) {
  const std::vector<WindowCase> cases = {
      {{true, true, 1}, true},    // started from Explorer
      {{true, true, 2}, false},   // started from cmd or PowerShell
      {{true, true, 3}, false},   //   and through a wrapper
      {{true, true, 0}, false},   // no count: a POSIX terminal, or no console at all
      {{false, true, 1}, false},  // input redirected: no key to wait for
      {{true, false, 1}, false},  // output redirected: nothing on the window to keep
      {{false, false, 1}, false},
  };
  for (const WindowCase& c : cases) {
    EXPECT_EQ(HoldsWindowOpenAtEnd(c.facts), c.holds)
        << "input " << c.facts.inputIsConsole << ", output " << c.facts.outputIsConsole << ", "
        << c.facts.processesOnConsole << " processes";
  }
}

// The terminal a POSIX run is started from stays after it: never a wait there.
TEST(ConsoleWindow, PosixHostNeverHoldsTheWindow) {
  EXPECT_FALSE(HoldsWindowOpenAtEnd(ConsoleWindowOfThisProcess()));
}

}  // namespace
}  // namespace zarn::platform
