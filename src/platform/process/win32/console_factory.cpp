#include "platform/process/console_factory.h"

#include <windows.h>

#include "platform/process/signals.h"
#include "platform/streams/stream_console.h"
#include "platform/terminal/win32/windows_console.h"

namespace zarn::platform {
namespace {

// A handle is a console exactly when it has a console mode; a pipe or a file has none.
bool IsConsole(DWORD standardHandle) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(standardHandle), &mode) != 0;
}

}  // namespace

std::unique_ptr<ConsolePort> OpenHostConsole() {
  InstallEndingSignalHandlers();
  const ConsoleSides sides{IsConsole(STD_INPUT_HANDLE), IsConsole(STD_OUTPUT_HANDLE)};
  if (!sides.inputIsConsole && !sides.outputIsConsole) {
    return std::make_unique<StreamConsole>();
  }
  auto console = std::make_unique<WindowsConsole>(sides);
  InstallTerminalSignalHandlers();
  return console;
}

}  // namespace zarn::platform
