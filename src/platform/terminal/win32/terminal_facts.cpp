#include "platform/terminal/terminal_facts.h"

#include <windows.h>

#include <cstdlib>

#include "platform/streams/win32/standard_handle.h"

namespace zarn::platform {

// The classic console has no font with the braille cells; Windows Terminal, which names its
// session, has.
CellSymbolSet SymbolsForLocale() {
  const char* terminal = std::getenv("WT_SESSION");
  return terminal != nullptr && *terminal != '\0' ? CellSymbolSet::Braille : CellSymbolSet::Ascii;
}

CellSymbolSet SymbolsForCanvas() {
  return SymbolsForLocale();
}

// A handle is a console exactly when it has a console mode; a pipe or a file has none.
bool IsTerminal(int descriptor) {
  DWORD mode = 0;
  return GetConsoleMode(StandardHandle(descriptor), &mode) != 0;
}

std::optional<int> WindowColumns(int descriptor) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(StandardHandle(descriptor), &info)) {
    return std::nullopt;
  }
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return columns > 0 ? std::optional<int>(columns) : std::nullopt;
}

void WaitForKeyWithoutConsole() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  Sleep(200);
  FlushConsoleInputBuffer(input);
  for (;;) {
    INPUT_RECORD record{};
    DWORD read = 0;
    if (!ReadConsoleInputW(input, &record, 1, &read) || read == 0) {
      return;  // the console is gone: no key will ever come
    }
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
        record.Event.KeyEvent.uChar.UnicodeChar != 0) {
      return;
    }
  }
}

}  // namespace zarn::platform
