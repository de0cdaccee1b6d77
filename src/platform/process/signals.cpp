#include "platform/process/signals.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/files/pending_file.h"
#include "platform/terminal/terminal_state.h"

namespace zarn::platform {

namespace {

enum class Role { Ignore, End, Stop, Resume, Redraw };

struct SignalRow {
  int number;
  Role role;
};

// Every signal the program sets, beside the real-time signals (SIGRTMIN to SIGRTMAX, all
// ending ones), whose numbers are known only at run time. SIGKILL and SIGSTOP cannot be caught;
// the temporary file a SIGKILL leaves is removed by a later run.
constexpr SignalRow kSignals[] = {
    {SIGPIPE, Role::Ignore}, {SIGXFSZ, Role::Ignore},

    {SIGHUP, Role::End},     {SIGINT, Role::End},     {SIGQUIT, Role::End},
    {SIGILL, Role::End},     {SIGTRAP, Role::End},    {SIGABRT, Role::End},
    {SIGBUS, Role::End},     {SIGFPE, Role::End},     {SIGUSR1, Role::End},
    {SIGSEGV, Role::End},    {SIGUSR2, Role::End},    {SIGALRM, Role::End},
    {SIGTERM, Role::End},    {SIGSTKFLT, Role::End},  {SIGXCPU, Role::End},
    {SIGVTALRM, Role::End},  {SIGPROF, Role::End},    {SIGIO, Role::End},
    {SIGPWR, Role::End},     {SIGSYS, Role::End},

    {SIGTSTP, Role::Stop},   {SIGCONT, Role::Resume}, {SIGWINCH, Role::Redraw},
};

// An overflowing stack still lets the handler run.
alignas(16) char alternateStack[64 * 1024];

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

void StopOnSignal(int number);

// Terminal handlers run with the ending signals and SIGWINCH held off; an ending handler with
// everything held off, as it never returns.
void Install(int number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART | SA_ONSTACK;
  if (handler == EndOnSignal) {
    sigfillset(&action.sa_mask);
  } else {
    sigemptyset(&action.sa_mask);
    for (const SignalRow& row : kSignals) {
      if (row.role == Role::End || row.role == Role::Redraw) {
        sigaddset(&action.sa_mask, row.number);
      }
    }
    for (int realTime = SIGRTMIN; realTime <= SIGRTMAX; ++realTime) {
      sigaddset(&action.sa_mask, realTime);
    }
    if (handler == StopOnSignal) {
      sigaddset(&action.sa_mask, SIGCONT);
    }
  }
  sigaction(number, &action, nullptr);
}

// Runs with SIGCONT held off: a continue that comes while the terminal is handed back (the
// shell's "fg" at once) must not be lost to the stop that follows it.
void StopOnSignal(int number) {
  const int savedErrno = errno;
  RestoreTerminalFromSignalHandler();
  sigset_t pending;
  if (sigpending(&pending) != 0 || sigismember(&pending, SIGCONT) != 1) {
    std::signal(number, SIG_DFL);
    Unblock(number);
    raise(number);
    // Continued: SIGCONT takes the terminal again once this handler returns.
    Install(number, StopOnSignal);
  }
  errno = savedErrno;
}

void ResumeOnSignal(int) {
  ResumeTerminalFromSignalHandler();
  RequestRedrawFromSignalHandler();
}

void RequestRedraw(int) {
  RequestRedrawFromSignalHandler();
}

bool HasDefaultAction(int number) {
  struct sigaction current {};
  return sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
         (current.sa_flags & SA_SIGINFO) == 0;
}

bool Ignored(int number) {
  struct sigaction current {};
  return sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void IgnoreSignal(int number) {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(number, &action, nullptr);
}

void EndOnSignalIfDefault(int number) {
  if (HasDefaultAction(number)) {
    Install(number, EndOnSignal);
  }
}

void UseAlternateStack() {
  stack_t current{};
  if (sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE) == 0) {
    return;  // one is set already (a sanitizer's)
  }
  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  sigaltstack(&stack, nullptr);
}

}  // namespace

void SetUpProcessSignals() {
  UseAlternateStack();
  for (const SignalRow& row : kSignals) {
    switch (row.role) {
      case Role::Ignore:
        IgnoreSignal(row.number);
        break;
      case Role::End:
        EndOnSignalIfDefault(row.number);
        break;
      case Role::Stop:
        // A shell without job control starts its children with SIGTSTP ignored; that stays so.
        if (!Ignored(row.number)) {
          Install(row.number, StopOnSignal);
        }
        break;
      case Role::Resume:
        Install(row.number, ResumeOnSignal);
        break;
      case Role::Redraw:
        Install(row.number, RequestRedraw);
        break;
    }
  }
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) {
    EndOnSignalIfDefault(number);
  }
}

}  // namespace zarn::platform
