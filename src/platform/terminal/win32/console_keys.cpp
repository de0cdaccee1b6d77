#include "platform/terminal/win32/console_keys.h"

namespace zarn::platform {
namespace {

// F11 and F12 send scan codes 57h and 58h; the PC BIOS reports them as 85h and 86h.
constexpr WORD kF11Hardware = 0x57;
constexpr WORD kF12Hardware = 0x58;
constexpr std::uint8_t kF11 = 0x85;
constexpr std::uint8_t kF12 = 0x86;

bool IsModifier(WORD virtualKey) {
  switch (virtualKey) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL: return true;
    default: return false;
  }
}

// The character in the console's (OEM) code page, as DOS programs saw it; 0 when it has none.
std::uint8_t CodePageByte(wchar_t character) {
  if (character < 0x80) {
    return static_cast<std::uint8_t>(character);
  }
  char byte = 0;
  BOOL lossy = FALSE;
  if (WideCharToMultiByte(GetOEMCP(), WC_NO_BEST_FIT_CHARS, &character, 1, &byte, 1, nullptr,
                          &lossy) != 1 ||
      lossy) {
    return 0;
  }
  return static_cast<std::uint8_t>(byte);
}

}  // namespace

KeyText KeyFromConsoleEvent(const KEY_EVENT_RECORD& event) {
  KeyText key;
  if (!event.bKeyDown || IsModifier(event.wVirtualKeyCode)) {
    return key;
  }
  if (event.uChar.UnicodeChar != 0) {
    const std::uint8_t byte = CodePageByte(event.uChar.UnicodeChar);
    if (byte != 0) {
      key.bytes[0] = byte;
      key.length = 1;
    }
    return key;
  }
  std::uint8_t scanCode = static_cast<std::uint8_t>(event.wVirtualScanCode);
  if (event.wVirtualScanCode == kF11Hardware) {
    scanCode = kF11;
  } else if (event.wVirtualScanCode == kF12Hardware) {
    scanCode = kF12;
  }
  if (scanCode == 0) {
    return key;
  }
  key.bytes = {0, scanCode};
  key.length = 2;
  return key;
}

}  // namespace zarn::platform
