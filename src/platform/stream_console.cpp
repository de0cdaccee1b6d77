#include "platform/stream_console.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace zarn::platform {

namespace {

constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;

void WriteAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return;  // EPIPE and the rest: nobody is left to read, the run goes on
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

void StreamConsole::WriteOutput(std::string_view bytes) {
  WriteAll(kStandardOutput, bytes);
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
    key.endOfInput = true;
    return key;
  }
}

void IgnoreBrokenPipeSignal() {
  std::signal(SIGPIPE, SIG_IGN);
}

void WriteToStandardOutput(std::string_view bytes) {
  WriteAll(kStandardOutput, bytes);
}

void WriteToStandardError(std::string_view bytes) {
  WriteAll(kStandardError, bytes);
}

}  // namespace zarn::platform
