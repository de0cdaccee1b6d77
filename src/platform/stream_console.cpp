/*
 * Moves plain bytes between the program and the standard descriptors: output goes through
 * WriteAllOrGiveUp, keys are read a byte at a time.
 */
#include "platform/stream_console.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/standard_streams.h"

namespace zarn::platform {

namespace {

constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;

}  // namespace

void StreamConsole::WriteOutput(std::string_view bytes) {
  WriteAllOrGiveUp(kStandardOutput, bytes);
}

KeyText StreamConsole::ReadKey() {
  KeyText key;
  for (;;) {
    const ssize_t got = read(kStandardInput, key.bytes.data(), 1);
    if (got == 1) {
      key.length = 1;
      return key;
    }
    if (got < 0 && errno == EINTR) {
      continue;
    }
    // Zero bytes (end of file) and any error but EINTR both land here.
    key.endOfInput = true;
    return key;
  }
}

// Once this has run, writing to a pipe without a reader fails with EPIPE instead of ending the
// process.
void IgnoreBrokenPipeSignal() {
  std::signal(SIGPIPE, SIG_IGN);
}

void WriteToStandardOutput(std::string_view bytes) {
  WriteAllOrGiveUp(kStandardOutput, bytes);
}

void WriteToStandardError(std::string_view bytes) {
  WriteAllOrGiveUp(kStandardError, bytes);
}

}  // namespace zarn::platform
