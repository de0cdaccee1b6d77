#include "platform/process/signals.h"

#include <windows.h>

#include "platform/files/pending_file.h"
#include "platform/terminal/win32/console_state.h"

// Windows has no signals for these endings but console control events, whose handler runs on a
// thread of its own. It ends the process with the status the POSIX build gets from the matching
// signal: 130 for Ctrl-C (SIGINT), 131 for Ctrl-Break (SIGQUIT), 129 for a closed window
// (SIGHUP), 143 for a logoff or shutdown (SIGTERM).
namespace zarn::platform {
namespace {

constexpr UINT kStatusInterrupt = 128 + 2;
constexpr UINT kStatusQuit = 128 + 3;
constexpr UINT kStatusHangUp = 128 + 1;
constexpr UINT kStatusTerminate = 128 + 15;

UINT StatusFor(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT: return kStatusInterrupt;
    case CTRL_BREAK_EVENT: return kStatusQuit;
    case CTRL_CLOSE_EVENT: return kStatusHangUp;
    default: return kStatusTerminate;
  }
}

BOOL WINAPI EndOnControlEvent(DWORD event) {
  RestoreConsole();
  // Takes the save's lock for good: no temporary file appears or moves after this.
  RemovePendingFileFromSignalHandler();
  // At once, and from this thread: the main thread may be anywhere, and nothing more of the run
  // is to happen.
  TerminateProcess(GetCurrentProcess(), StatusFor(event));
  return TRUE;
}

}  // namespace

// The one console control handler, for every ending event. A parent that made the process
// ignore Ctrl-C (a process group started that way) keeps that: the console does not send the
// event then. A write to a pipe whose reader went away fails with ERROR_NO_DATA, and a full disk
// fails the write: there is no signal to ignore. No stop and continue on Windows; a changed
// window size arrives as a console input event.
void SetUpProcessSignals() {
  SetConsoleCtrlHandler(EndOnControlEvent, TRUE);
}

}  // namespace zarn::platform
