// Running a piece of a test in a forked child, so that what it changes about the process (user,
// mounts, limits, signal settings) dies with the child.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "errors/error.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZARN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZARN_ADDRESS_SANITIZER 1
#endif
#endif

namespace zarn::testing {

// Whether the program under test carries the address sanitizer, whose runtime needs memory,
// stack and descriptors of its own that the tightest limits leave it no room for.
#ifdef ZARN_ADDRESS_SANITIZER
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// What a child reports through its exit status, besides an error's number, a program's own
// status (0, 2, an error number up to 76) or 128 + a signal.
inline constexpr int kChildSucceeded = 0;
inline constexpr int kChildWrongResult = 123;
inline constexpr int kChildCannotEnterDirectory = 124;
inline constexpr int kChildCannotSetUp = 126;  // a user, limit or mount the test needs: it skips
inline constexpr int kChildCannotExec = 127;

// Runs body in a forked child and returns its exit status: the body's own result, the number
// of an error it raised, or 128 + the signal that ended it. Nothing of the child's state
// (user, mounts, limits) reaches the test process.
inline int RunInChild(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    int status = kChildWrongResult;
    try {
      status = body();
    } catch (const ZarnError& error) {
      status = static_cast<int>(error.number);
    } catch (...) {
      status = kChildWrongResult;
    }
    _exit(status);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) {
    return kChildCannotSetUp;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Closes a descriptor the test holds, if open, and marks it closed.
inline void CloseIfOpen(int& descriptor) {
  if (descriptor >= 0) {
    close(descriptor);
    descriptor = -1;
  }
}

inline constexpr uid_t kNobody = 65534;

// In a child: gives up root for user and group nobody; false when that is impossible.
inline bool BecomeNobody() {
  return getuid() == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
}

}  // namespace zarn::testing
