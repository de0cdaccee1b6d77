#include "platform/terminal/terminal_caps.h"

#include <windows.h>

#include "platform/streams/win32/standard_handle.h"

namespace zarn::platform {

// A console moves its cursor for the program only through virtual-terminal sequences (Windows 10
// and later): asked by setting the mode, which an older console refuses, and putting it back.
bool CanAddressCursor(int descriptor) {
  const HANDLE output = StandardHandle(descriptor);
  DWORD mode = 0;
  if (!GetConsoleMode(output, &mode)) {
    return false;
  }
  if (!SetConsoleMode(output, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
    return false;
  }
  SetConsoleMode(output, mode);
  return true;
}

}  // namespace zarn::platform
