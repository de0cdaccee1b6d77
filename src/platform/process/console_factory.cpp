#include "platform/process/console_factory.h"

#include <unistd.h>

#include "platform/streams/stream_console.h"
#include "platform/terminal/terminal_console.h"

namespace zarn::platform {

std::unique_ptr<ConsolePort> OpenHostConsole() {
  const TerminalSides sides{isatty(0) == 1, isatty(1) == 1};
  if (!sides.inputIsTerminal && !sides.outputIsTerminal) {
    return std::make_unique<StreamConsole>();
  }
  return std::make_unique<TerminalConsole>(sides);
}

}  // namespace zarn::platform
