#include "platform/files/pending_file.h"

#include <windows.h>

#include <cwchar>

#include "platform/files/win32/pending_lock.h"

namespace zarn::platform {
namespace {

// The longest path the Unicode API takes, in UTF-16 units, with its terminating zero.
constexpr std::size_t kLongestWidePath = 32768;

struct PendingRecord {
  wchar_t path[kLongestWidePath];
  bool registered = false;
};

SRWLOCK pendingLock = SRWLOCK_INIT;
PendingRecord pending[kPendingFiles];

}  // namespace

PendingFileLock::PendingFileLock() {
  AcquireSRWLockExclusive(&pendingLock);
}

PendingFileLock::~PendingFileLock() {
  ReleaseSRWLockExclusive(&pendingLock);
}

// Called with the lock held (see pending_lock.h).
int RegisterPendingPath(std::wstring_view absolutePath) noexcept {
  if (absolutePath.empty() || absolutePath.size() >= kLongestWidePath) {
    return -1;
  }
  for (std::size_t i = 0; i < kPendingFiles; ++i) {
    PendingRecord& record = pending[i];
    if (record.registered) {
      continue;
    }
    std::wmemcpy(record.path, absolutePath.data(), absolutePath.size());
    record.path[absolutePath.size()] = L'\0';
    record.registered = true;
    return static_cast<int>(i);
  }
  return -1;
}

// Called with the lock held.
void ForgetPendingFile(int record) noexcept {
  if (record >= 0 && static_cast<std::size_t>(record) < kPendingFiles) {
    pending[record].registered = false;
  }
}

void ClearPendingFile() noexcept {
  const PendingFileLock lock;
  for (PendingRecord& record : pending) {
    record.registered = false;
  }
}

// Runs on the control handler's thread. The lock is never given back: the process is ending.
void RemovePendingFileFromSignalHandler() noexcept {
  AcquireSRWLockExclusive(&pendingLock);
  for (PendingRecord& record : pending) {
    if (record.registered) {
      // The save opened the file with FILE_SHARE_DELETE: it goes once the process has ended.
      DeleteFileW(record.path);
      record.registered = false;
    }
  }
}

}  // namespace zarn::platform
