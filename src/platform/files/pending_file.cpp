#include "platform/files/pending_file.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace zarn::platform {
namespace {

// The one global a signal handler must reach. The flag is written last when registering and
// first when clearing, so the handler never sees a half-copied path.
char pendingPath[PATH_MAX];
volatile std::sig_atomic_t pendingRegistered = 0;

}  // namespace

bool RegisterPendingFile(std::string_view absolutePath) noexcept {
  if (absolutePath.size() >= sizeof pendingPath) {
    return false;
  }
  pendingRegistered = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(pendingPath, absolutePath.data(), absolutePath.size());
  pendingPath[absolutePath.size()] = '\0';
  std::atomic_signal_fence(std::memory_order_seq_cst);
  pendingRegistered = 1;
  return true;
}

void ClearPendingFile() noexcept {
  pendingRegistered = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  pendingPath[0] = '\0';
}

void RemovePendingFileFromSignalHandler() noexcept {
  if (pendingRegistered == 0) {
    return;
  }
  const int savedErrno = errno;
  unlink(pendingPath);
  pendingRegistered = 0;
  errno = savedErrno;
}

}  // namespace zarn::platform
