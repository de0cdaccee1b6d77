// On Windows a console control event (Ctrl-C, a closed window) runs its handler on a thread of
// its own, beside the save. The save holds this lock while it creates a temporary file and
// registers it, and while it renames or removes one and forgets it; the ending handler takes the
// lock for good, so that no file appears or moves after it has removed the registered ones.
#pragma once

#include <string_view>

#include "platform/files/pending_file.h"

namespace zarn::platform {

class PendingFileLock {
 public:
  PendingFileLock();
  ~PendingFileLock();
  PendingFileLock(const PendingFileLock&) = delete;
  PendingFileLock& operator=(const PendingFileLock&) = delete;
};

// Windows's form of RegisterPendingFile: the save works with paths, so the absolute path of the
// temporary file is recorded (up to the Unicode API's longest path), one record for each of a
// batch's files. Returns the record's number for ForgetPendingFile, or -1 when the path does
// not fit or every record is taken. Called with the lock held.
int RegisterPendingPath(std::wstring_view absolutePath) noexcept;

// Forgets one record (after the rename, or after the file was removed). Called with the lock
// held.
void ForgetPendingFile(int record) noexcept;

}  // namespace zarn::platform
