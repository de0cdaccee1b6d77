// The temporary file a save is writing, kept where a signal handler can reach it, so that a run
// ended by a signal leaves no half-written file behind.
#pragma once

#include <string_view>

namespace zarn::platform {

// Records the absolute path of the temporary file now being written. Returns false when the
// path does not fit the fixed buffer (PATH_MAX bytes with its terminating zero).
bool RegisterPendingFile(std::string_view absolutePath) noexcept;

// Forgets the registration (after the rename, or after the file was removed).
void ClearPendingFile() noexcept;

// Removes the registered file, if any. Async-signal-safe: only unlink(), no allocation.
void RemovePendingFileFromSignalHandler() noexcept;

}  // namespace zarn::platform
