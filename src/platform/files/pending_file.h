// The temporary files a save is writing, kept where a signal handler can reach them, so that a
// run ended by a signal leaves no half-written file behind.
#pragma once

#include <cstddef>

namespace zarn::platform {

// The most temporary files one save holds under their names at once (extract's twelve).
inline constexpr std::size_t kPendingFiles = 16;

// Forgets every record. Each host registers files in its own form (posix/pending_record.h,
// win32/pending_lock.h).
void ClearPendingFile() noexcept;

// Removes the registered files, if any, from the ending handler: no allocation. On POSIX it is
// async-signal-safe (only unlinkat()); on Windows it takes the pending lock for good.
void RemovePendingFileFromSignalHandler() noexcept;

}  // namespace zarn::platform
