/*
 * Judges only the facts handed in; an unknown count, 0, gives false.
 */
#include "platform/process/console_window.h"

namespace zarn::platform {

bool HoldsWindowOpenAtEnd(const ConsoleWindowFacts& facts) {
  return facts.processesOnConsole == 1 && facts.inputIsConsole && facts.outputIsConsole;
}

}  // namespace zarn::platform
