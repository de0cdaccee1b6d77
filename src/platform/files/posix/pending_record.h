// POSIX: a save's temporary file is recorded as its directory's descriptor and its name there,
// which is what unlinkat() in the signal handler needs (pending_file.h).
#pragma once

#include <string_view>

#include "platform/files/pending_file.h"

namespace zarn::platform {

// Records the temporary file now linked under name in the directory open as directory
// (a descriptor the save holds until it forgets the file). Returns the record's number, or -1
// when the name does not fit the fixed buffer (NAME_MAX bytes and its terminating zero) or every
// record is taken. Windows records a path instead (win32/pending_lock.h).
int RegisterPendingFile(int directory, std::string_view name) noexcept;

// Forgets one record (after the rename, or after the file was removed).
void ForgetPendingFile(int record) noexcept;

}  // namespace zarn::platform
