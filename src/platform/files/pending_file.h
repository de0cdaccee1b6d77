// The temporary files a save is writing, kept where a signal handler can reach them, so that a
// run ended by a signal leaves no half-written file behind.
#pragma once

#include <cstddef>
#include <string_view>

namespace zarn::platform {

// The most temporary files one save holds under their names at once (extract's twelve).
inline constexpr std::size_t kPendingFiles = 16;

// POSIX: records the temporary file now linked under name in the directory open as directory
// (a descriptor the save holds until it forgets the file). Returns the record's number, or -1
// when the name does not fit the fixed buffer (NAME_MAX bytes and its terminating zero) or every
// record is taken. Windows records a path instead (win32/pending_lock.h).
int RegisterPendingFile(int directory, std::string_view name) noexcept;

// POSIX: forgets one record (after the rename, or after the file was removed).
void ForgetPendingFile(int record) noexcept;

// Forgets every record.
void ClearPendingFile() noexcept;

// Removes the registered files, if any. Async-signal-safe: only unlinkat(), no allocation.
void RemovePendingFileFromSignalHandler() noexcept;

}  // namespace zarn::platform
