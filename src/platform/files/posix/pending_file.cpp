#include "platform/files/posix/pending_record.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace zarn::platform {
namespace {

// The one global a signal handler must reach. A record's flag is written last when registering
// and first when clearing, so the handler never sees a half-copied name. A name relative to a
// held directory descriptor reaches the file from a working directory of any depth.
struct PendingRecord {
  int directory = -1;
  char name[NAME_MAX + 1];
  volatile std::sig_atomic_t registered = 0;
};
PendingRecord pending[kPendingFiles];

}  // namespace

int RegisterPendingFile(int directory, std::string_view name) noexcept {
  if (name.size() > NAME_MAX) {
    return -1;
  }
  for (std::size_t i = 0; i < kPendingFiles; ++i) {
    PendingRecord& record = pending[i];
    if (record.registered != 0) {
      continue;
    }
    record.directory = directory;
    std::memcpy(record.name, name.data(), name.size());
    record.name[name.size()] = '\0';
    std::atomic_signal_fence(std::memory_order_seq_cst);
    record.registered = 1;
    return static_cast<int>(i);
  }
  return -1;
}

void ForgetPendingFile(int record) noexcept {
  if (record >= 0 && static_cast<std::size_t>(record) < kPendingFiles) {
    pending[record].registered = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
  }
}

void ClearPendingFile() noexcept {
  for (std::size_t i = 0; i < kPendingFiles; ++i) {
    ForgetPendingFile(static_cast<int>(i));
  }
}

void RemovePendingFileFromSignalHandler() noexcept {
  const int savedErrno = errno;
  for (PendingRecord& record : pending) {
    if (record.registered != 0) {
      unlinkat(record.directory, record.name, 0);
      record.registered = 0;
    }
  }
  errno = savedErrno;
}

}  // namespace zarn::platform
