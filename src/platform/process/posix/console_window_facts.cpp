#include "platform/process/console_window.h"

namespace zarn::platform {

// A terminal outlives the programs run in it: no count, so no wait.
ConsoleWindowFacts ConsoleWindowOfThisProcess() {
  return ConsoleWindowFacts{};
}

}  // namespace zarn::platform
