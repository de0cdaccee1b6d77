#include <windows.h>

#include "platform/process/console_window.h"
#include "platform/terminal/terminal_facts.h"

namespace zarn::platform {

// Only whether the count is 1 matters: a list too short for all is still counted whole.
ConsoleWindowFacts ConsoleWindowOfThisProcess() {
  DWORD processes[2] = {};
  return ConsoleWindowFacts{IsTerminal(0), IsTerminal(1),
                            static_cast<unsigned>(GetConsoleProcessList(processes, 2))};
}

}  // namespace zarn::platform
