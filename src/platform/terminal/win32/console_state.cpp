#include "platform/terminal/win32/console_state.h"

#include <windows.h>

#include <atomic>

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

}  // namespace

bool OpenConsoleState(bool inputIsConsole, bool outputIsConsole) {
  if (inputIsConsole) {
    saved.input = GetStdHandle(STD_INPUT_HANDLE);
    if (GetConsoleMode(saved.input, &saved.inputMode)) {
      // Processed input keeps Ctrl-C a control event; window input reports size changes.
      inputChanged = SetConsoleMode(saved.input, ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT |
                                                     ENABLE_EXTENDED_FLAGS) != 0;
    }
  }
  if (!outputIsConsole) {
    return false;
  }
  saved.output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!GetConsoleMode(saved.output, &saved.outputMode)) {
    return false;
  }
  saved.outputCodePage = GetConsoleOutputCP();
  if (!SetConsoleMode(saved.output, saved.outputMode | ENABLE_PROCESSED_OUTPUT |
                                        ENABLE_VIRTUAL_TERMINAL_PROCESSING |
                                        DISABLE_NEWLINE_AUTO_RETURN)) {
    return false;
  }
  SetConsoleOutputCP(CP_UTF8);
  outputChanged = true;
  return true;
}

void EnterConsoleCanvas() {
  if (!outputChanged || canvasShown.exchange(true)) {
    return;
  }
  WriteConsoleBytes(kEnterConsoleCanvas);
}

void RestoreConsole() noexcept {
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
