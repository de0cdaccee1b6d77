#include "platform/process/console_factory.h"

#include <unistd.h>

#include "platform/streams/stream_console.h"
#include "platform/terminal/terminal_caps.h"
#include "platform/terminal/terminal_console.h"

namespace zarn::platform {

std::unique_ptr<ConsolePort> OpenHostConsole() {
  // A display that cannot address its cursor gets the plain lines a pipe gets.
  const TerminalSides sides{isatty(0) == 1, isatty(1) == 1 && CanAddressCursor(1)};
  if (!sides.inputIsTerminal && !sides.outputIsTerminal) {
    return std::make_unique<StreamConsole>();
  }
  return std::make_unique<TerminalConsole>(sides);
}

}  // namespace zarn::platform
