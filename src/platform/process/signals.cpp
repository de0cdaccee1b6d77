#include "platform/process/signals.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/files/pending_file.h"
#include "platform/terminal/terminal_state.h"

namespace zarn::platform {

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void Unblock(int number) noexcept {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void EndOnSignal(int number) {
  RestoreTerminalFromSignalHandler();
  RemovePendingFileFromSignalHandler();
  std::signal(number, SIG_DFL);
  Unblock(number);
  raise(number);
  _exit(128 + number);  // only if the default action did not end the process
}

void Install(int number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int ending : kEndingSignals) {
    sigaddset(&action.sa_mask, ending);
  }
  sigaddset(&action.sa_mask, SIGWINCH);
  sigaction(number, &action, nullptr);
}

void StopOnSignal(int number) {
  const int savedErrno = errno;
  RestoreTerminalFromSignalHandler();
  std::signal(number, SIG_DFL);
  Unblock(number);
  raise(number);
  // Continued: SIGCONT has taken the terminal again by now.
  Install(number, StopOnSignal);
  errno = savedErrno;
}

void ResumeOnSignal(int) {
  ResumeTerminalFromSignalHandler();
  RequestRedrawFromSignalHandler();
}

void RequestRedraw(int) {
  RequestRedrawFromSignalHandler();
}

bool Ignored(int number) {
  struct sigaction current {};
  return sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

void InstallEndingSignalHandlers() {
  for (const int number : kEndingSignals) {
    if (!Ignored(number)) {
      Install(number, EndOnSignal);
    }
  }
}

void InstallTerminalSignalHandlers() {
  // A shell without job control starts its children with SIGTSTP ignored; that stays so.
  if (!Ignored(SIGTSTP)) {
    Install(SIGTSTP, StopOnSignal);
  }
  Install(SIGCONT, ResumeOnSignal);
  Install(SIGWINCH, RequestRedraw);
}

}  // namespace zarn::platform
