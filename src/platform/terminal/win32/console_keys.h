// A key press from the Windows console's input events, as the PC keyboard gives it: the
// character code for a key that has one, else 0 and the key's scan code, which the console
// event carries directly.
#pragma once

#include <windows.h>

#include "screen/console_port.h"

namespace zarn::platform {

// Empty for a key release, a lone modifier (Shift, Ctrl, Alt, the lock keys) and a character
// the console's code page cannot show.
KeyText KeyFromConsoleEvent(const KEY_EVENT_RECORD& event);

}  // namespace zarn::platform
