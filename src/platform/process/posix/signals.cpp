#include "platform/process/signals.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/files/pending_file.h"
#include "platform/terminal/posix/terminal_state.h"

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
struct sigaction Install(int number, void (*handler)(int)) {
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
  struct sigaction previous {};
  sigaction(number, &action, &previous);
  return previous;
}

// The stop is made pending first, while its signal is held off (as during its own handler): a
// continue that comes once the terminal is handed back (the shell's "fg" at once) cancels the
// pending stop, instead of coming before it and being lost.
void StopOnSignal(int number) {
  const int savedErrno = errno;
  std::signal(number, SIG_DFL);
  raise(number);
  RestoreTerminalFromSignalHandler();
  Unblock(number);  // the process stops here, unless a continue came meanwhile
  // Continued: SIGCONT, held off until this handler returns, takes the terminal again.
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

// Whether the action replaced was the default one (not ignored, not someone else's handler).
bool WasDefault(const struct sigaction& previous) {
  return previous.sa_handler == SIG_DFL && (previous.sa_flags & SA_SIGINFO) == 0;
}

void IgnoreSignal(int number) {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(number, &action, nullptr);
}

// One call for each signal where nothing was set before, as is usual: the handler goes in, and
// only a signal that was ignored or handled already gets its action back.
void EndOnSignalIfDefault(int number) {
  const struct sigaction previous = Install(number, EndOnSignal);
  if (!WasDefault(previous)) {
    sigaction(number, &previous, nullptr);
  }
}

void UseAlternateStack() {
  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  stack_t previous{};
  if (sigaltstack(&stack, &previous) == 0 && (previous.ss_flags & SS_DISABLE) == 0) {
    sigaltstack(&previous, nullptr);  // one was set already (a sanitizer's)
  }
}

}  // namespace

void SetUpProcessSignals() {
  // Held off meanwhile: a signal the parent made the process ignore, coming while its action is
  // swapped, is dropped when the ignoring is put back.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &previous);
  UseAlternateStack();
  for (const SignalRow& row : kSignals) {
    switch (row.role) {
      case Role::Ignore: IgnoreSignal(row.number); break;
      case Role::End: EndOnSignalIfDefault(row.number); break;
      case Role::Stop: {
        // A shell without job control starts its children with SIGTSTP ignored; that stays so.
        const struct sigaction previous = Install(row.number, StopOnSignal);
        if (previous.sa_handler == SIG_IGN) {
          sigaction(row.number, &previous, nullptr);
        }
        break;
      }
      case Role::Resume: Install(row.number, ResumeOnSignal); break;
      case Role::Redraw: Install(row.number, RequestRedraw); break;
    }
  }
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) {
    EndOnSignalIfDefault(number);
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace zarn::platform
