// A program under strace with fault injection, for the moments a real run passes too quickly to
// meet: a flush held up, a call made to fail.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "support/process.h"

namespace zarn::testing {

// strace's path, or "" where it is missing (Debian package strace): the test skips.
inline std::string StraceProgram() {
  for (const char* candidate : {"/usr/bin/strace", "/bin/strace"}) {
    if (access(candidate, X_OK) == 0) {
      return candidate;
    }
  }
  return "";
}

// The program under strace, which makes the system calls named fail or wait as injection says
// ("delay_enter=500000", "error=ENOENT"). The leak check does not work under ptrace.
inline ProcessOptions UnderStrace(const std::string& strace, const std::string& calls,
                                  const std::string& injection) {
  ProcessOptions options;
  options.withoutLeakCheck = true;
  const std::string trace = "trace=" + calls;
  const std::string inject = "inject=" + calls + ":" + injection;
  options.wrapper = {strace, "-D", "-qq", "-o", "/dev/null", "-e", trace, "-e", inject};
  return options;
}

// Whether the process is inside the system call of that number now.
inline bool IsInSystemCall(pid_t pid, long number) {
  std::ifstream call("/proc/" + std::to_string(pid) + "/syscall");
  long current = -1;
  return static_cast<bool>(call >> current) && current == number;
}

}  // namespace zarn::testing
