// The temporary file a save is writing under a name, kept where a signal handler can reach it,
// so that a run ended by a signal leaves no half-written file behind.
#pragma once

#include <string_view>

namespace zarn::platform {

// Records the temporary file now linked under name in the directory open as directory (a
// descriptor the save holds until it forgets the file). Returns false when the name does not
// fit the fixed buffer (NAME_MAX bytes and its terminating zero).
bool RegisterPendingFile(int directory, std::string_view name) noexcept;

// Forgets the registration (after the rename, or after the file was removed).
void ClearPendingFile() noexcept;

// Removes the registered file, if any. Async-signal-safe: only unlinkat(), no allocation.
void RemovePendingFileFromSignalHandler() noexcept;

}  // namespace zarn::platform
