#include "platform/process/console_factory.h"

#include <unistd.h>

#include "platform/process/signals.h"
#include "platform/streams/stream_console.h"
#include "platform/terminal/terminal_caps.h"
#include "platform/terminal/terminal_console.h"

namespace zarn::platform {

std::unique_ptr<ConsolePort> OpenHostConsole() {
  InstallEndingSignalHandlers();
  // A display that cannot address its cursor gets the plain lines a pipe gets.
  const TerminalSides sides{isatty(0) == 1, isatty(1) == 1 && CanAddressCursor(1)};
  if (!sides.inputIsTerminal && !sides.outputIsTerminal) {
    return std::make_unique<StreamConsole>();
  }
  auto console = std::make_unique<TerminalConsole>(sides);
  InstallTerminalSignalHandlers();
  return console;
}

}  // namespace zarn::platform
