#include "platform/process/console_factory.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <new>

#include "platform/streams/stream_console.h"
#include "platform/terminal/posix/terminal_console.h"
#include "platform/terminal/terminal_caps.h"

namespace zarn::platform {

namespace {

// The terminal database's library reads a terminal's description with some 100 KiB of stack,
// more than a tight stack limit leaves the process: the console is chosen and made on a thread
// whose stack comes from the heap instead.
constexpr std::size_t kConsoleStackBytes = 512 * 1024;
// That library also ends the process, or reads through a null pointer, when one of its own
// allocations fails: the room it takes (some tens of KiB) is made sure of before it is asked.
constexpr std::size_t kDescriptionRoomBytes = 256 * 1024;

struct ConsoleMaking {
  bool inputIsTerminal = false;
  std::unique_ptr<ConsolePort> console;
  std::exception_ptr failure;
};

void* MakeConsole(void* argument) {
  ConsoleMaking& making = *static_cast<ConsoleMaking*>(argument);
  try {
    void* volatile room = std::malloc(kDescriptionRoomBytes);  // volatile: really asked for
    if (room == nullptr) {
      throw std::bad_alloc();
    }
    std::free(room);
    // A display that cannot address its cursor gets the plain lines a pipe gets.
    const ConsoleSides sides{making.inputIsTerminal, isatty(1) == 1 && CanAddressCursor(1)};
    if (!sides.inputIsConsole && !sides.outputIsConsole) {
      making.console = std::make_unique<StreamConsole>();
    } else {
      making.console = std::make_unique<TerminalConsole>(sides);
    }
  } catch (...) {
    making.failure = std::current_exception();
  }
  return nullptr;
}

// Where the process's own stack may grow well past what the library takes, the console is made
// on it: a thread costs more than the rest of the terminal's set-up (its start on another
// processor, a heap arena of its own).
bool StackHasRoomForTheDescription() {
  rlimit limit{};
  return getrlimit(RLIMIT_STACK, &limit) == 0 &&
         (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= 4 * kConsoleStackBytes);
}

std::unique_ptr<ConsolePort> ConsoleOnItsOwnStack(bool inputIsTerminal) {
  ConsoleMaking making{inputIsTerminal, nullptr, nullptr};
  if (StackHasRoomForTheDescription()) {
    MakeConsole(&making);
    if (making.failure) {
      std::rethrow_exception(making.failure);
    }
    return std::move(making.console);
  }
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) {
    throw std::bad_alloc();
  }
  pthread_t thread;
  const bool created = pthread_attr_setstacksize(&attributes, kConsoleStackBytes) == 0 &&
                       pthread_create(&thread, &attributes, MakeConsole, &making) == 0;
  pthread_attr_destroy(&attributes);
  if (!created) {
    throw std::bad_alloc();  // no memory for the thread or its stack
  }
  pthread_join(thread, nullptr);
  if (making.failure) {
    std::rethrow_exception(making.failure);
  }
  return std::move(making.console);
}

}  // namespace

std::unique_ptr<ConsolePort> OpenHostConsole() {
  const bool inputIsTerminal = isatty(0) == 1;
  if (!inputIsTerminal && isatty(1) != 1) {
    return std::make_unique<StreamConsole>();  // pipes and files: no terminal to describe
  }
  return ConsoleOnItsOwnStack(inputIsTerminal);
}

}  // namespace zarn::platform
