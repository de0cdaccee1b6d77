/*
 * Installs the ending-signal handlers, then picks the console: a stream console when neither
 * standard input nor output is a terminal, a terminal console otherwise.
 */
#include "platform/console_factory.h"

#include <unistd.h>

#include "platform/signals.h"
#include "platform/stream_console.h"
#include "platform/terminal_console.h"

namespace zarn::platform {

std::unique_ptr<ConsolePort> OpenHostConsole() {
  InstallEndingSignalHandlers();
  const TerminalSides sides{isatty(0) == 1, isatty(1) == 1};
  if (!sides.inputIsTerminal && !sides.outputIsTerminal) {
    return std::make_unique<StreamConsole>();
  }
  return std::make_unique<TerminalConsole>(sides);
}

}  // namespace zarn::platform
