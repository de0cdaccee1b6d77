#include "platform/files/pending_file.h"

#include <windows.h>

#include <cstring>

#include "platform/files/win32/pending_lock.h"

namespace zarn::platform {
namespace {

// The longest path the Unicode API takes, in UTF-16 units and in UTF-8 bytes.
constexpr int kLongestWidePath = 32768;
constexpr std::size_t kLongestUtf8Path = 3 * kLongestWidePath;

SRWLOCK pendingLock = SRWLOCK_INIT;
char pendingPath[kLongestUtf8Path];
std::size_t pendingLength = 0;  // 0: nothing registered
wchar_t widePendingPath[kLongestWidePath];

}  // namespace

PendingFileLock::PendingFileLock() {
  AcquireSRWLockExclusive(&pendingLock);
}

PendingFileLock::~PendingFileLock() {
  ReleaseSRWLockExclusive(&pendingLock);
}

// Called with the lock held (see pending_lock.h).
bool RegisterPendingPath(std::string_view absolutePath) noexcept {
  if (absolutePath.empty() || absolutePath.size() >= sizeof pendingPath) {
    return false;
  }
  std::memcpy(pendingPath, absolutePath.data(), absolutePath.size());
  pendingLength = absolutePath.size();
  return true;
}

void ClearPendingFile() noexcept {
  pendingLength = 0;
}

// Runs on the control handler's thread. The lock is never given back: the process is ending.
void RemovePendingFileFromSignalHandler() noexcept {
  AcquireSRWLockExclusive(&pendingLock);
  if (pendingLength == 0) {
    return;
  }
  const int length = MultiByteToWideChar(CP_UTF8, 0, pendingPath, static_cast<int>(pendingLength),
                                         widePendingPath, kLongestWidePath - 1);
  if (length > 0) {
    widePendingPath[length] = L'\0';
    // The save opened the file with FILE_SHARE_DELETE: it goes once the process has ended.
    DeleteFileW(widePendingPath);
  }
  pendingLength = 0;
}

}  // namespace zarn::platform
