/*
 * Switches the console's input mode, output mode, output code page and alternate screen, and
 * undoes whichever of them were switched. OpenConsoleState records the handles and original values
 * in one shared record before ApplyModes changes anything, and a handle left null there marks a
 * side to leave alone. Each change has its own atomic flag, so a repeated enter or restore does
 * nothing more, while entering the canvas after a restore sets the modes again.
 */
#include "platform/terminal/win32/console_state.h"

#include <windows.h>

#include <atomic>

#include "platform/terminal/terminal_caps.h"

namespace zarn::platform {
namespace {

struct SavedConsole {
  HANDLE input = nullptr;
  HANDLE output = nullptr;
  DWORD inputMode = 0;
  DWORD outputMode = 0;
  UINT outputCodePage = 0;
};

// Written once before anything changes, read by RestoreConsole from any thread.
SavedConsole saved;
std::atomic<bool> inputChanged{false};
std::atomic<bool> outputChanged{false};
std::atomic<bool> canvasShown{false};

void WriteConsoleBytes(std::string_view bytes) {
  DWORD written = 0;
  WriteFile(saved.output, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// Keys one by one without echo; processed input keeps Ctrl-C a control event, and window
// input reports size changes.
constexpr DWORD kKeyInputMode =
    ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS;

void ApplyModes() {
  if (saved.input != nullptr && !inputChanged.exchange(true)) {
    // This replaces the whole mode: with the extended flag set and quick edit absent, selecting
    // text by mouse is turned off too.
    SetConsoleMode(saved.input, kKeyInputMode);
  }
  if (saved.output != nullptr && !outputChanged.exchange(true)) {
    SetConsoleMode(saved.output, saved.outputMode | ENABLE_PROCESSED_OUTPUT |
                                     ENABLE_VIRTUAL_TERMINAL_PROCESSING |
                                     DISABLE_NEWLINE_AUTO_RETURN);
    SetConsoleOutputCP(CP_UTF8);
  }
}

}  // namespace

bool OpenConsoleState(bool inputIsConsole, bool outputIsConsole) {
  if (inputIsConsole) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    // The handle is stored only once its mode has been read, so a non-null handle means there is a
    // mode to restore.
    if (GetConsoleMode(input, &saved.inputMode)) {
      saved.input = input;
    }
  }
  if (outputIsConsole) {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (CanAddressCursor(1) && GetConsoleMode(output, &saved.outputMode)) {
      saved.outputCodePage = GetConsoleOutputCP();
      saved.output = output;
    }
  }
  ApplyModes();
  return saved.output != nullptr;
}

void EnterConsoleCanvas() {
  ApplyModes();
  if (saved.output == nullptr || canvasShown.exchange(true)) {
    return;
  }
  WriteConsoleBytes(kEnterConsoleCanvas);
}

void RestoreConsole() noexcept {
  // The leave sequences need virtual-terminal processing, so they go out before the old output
  // mode returns.
  if (canvasShown.exchange(false)) {
    WriteConsoleBytes(kLeaveConsoleCanvas);
  }
  if (outputChanged.exchange(false)) {
    SetConsoleMode(saved.output, saved.outputMode);
    SetConsoleOutputCP(saved.outputCodePage);
  }
  if (inputChanged.exchange(false)) {
    SetConsoleMode(saved.input, saved.inputMode);
  }
}

}  // namespace zarn::platform
