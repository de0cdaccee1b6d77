#include "platform/process/console_factory.h"

#include "platform/streams/stream_console.h"
#include "platform/terminal/terminal_caps.h"
#include "platform/terminal/terminal_facts.h"
#include "platform/terminal/win32/windows_console.h"

namespace zarn::platform {

// No terminal database to read here, so no thread of its own either. A console that cannot
// address its cursor (no virtual-terminal sequences) gets the plain lines a pipe gets.
std::unique_ptr<ConsolePort> OpenHostConsole() {
  const ConsoleSides sides{IsTerminal(0), IsTerminal(1) && CanAddressCursor(1)};
  if (!sides.inputIsConsole && !sides.outputIsConsole) {
    return std::make_unique<StreamConsole>();
  }
  return std::make_unique<WindowsConsole>(sides);
}

}  // namespace zarn::platform
