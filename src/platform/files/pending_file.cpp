#include "platform/files/pending_file.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace zarn::platform {
namespace {

// The one global a signal handler must reach. The flag is written last when registering and
// first when clearing, so the handler never sees a half-copied name. A name relative to a held
// directory descriptor reaches the file from a working directory of any depth.
int pendingDirectory = -1;
char pendingName[NAME_MAX + 1];
volatile std::sig_atomic_t pendingRegistered = 0;

}  // namespace

bool RegisterPendingFile(int directory, std::string_view name) noexcept {
  if (name.size() >= sizeof pendingName) {
    return false;
  }
  pendingRegistered = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  pendingDirectory = directory;
  std::memcpy(pendingName, name.data(), name.size());
  pendingName[name.size()] = '\0';
  std::atomic_signal_fence(std::memory_order_seq_cst);
  pendingRegistered = 1;
  return true;
}

void ClearPendingFile() noexcept {
  pendingRegistered = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  pendingName[0] = '\0';
}

void RemovePendingFileFromSignalHandler() noexcept {
  if (pendingRegistered == 0) {
    return;
  }
  const int savedErrno = errno;
  unlinkat(pendingDirectory, pendingName, 0);
  pendingRegistered = 0;
  errno = savedErrno;
}

}  // namespace zarn::platform
