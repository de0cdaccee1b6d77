// POSIX: the sweep of ended runs' temporary files (stale_temporaries.h) works in a directory the
// save holds open, and takes the lock test from flock.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/stale_temporaries.h"

namespace zarn::platform {

// The names in the directory open as directory. Best effort: what could be listed.
std::vector<std::string> ListNamesForSweep(int directory);

// Removes, of names (the directory's entries), the files that are provably an ended
// run's temporary files for target: the name has the form, the file is a regular file owned by
// this user and at most largestBytes long, and its lock is free. Best effort: a file that cannot
// be opened or locked is left for a later run; the save does not depend on it.
void RemoveEndedRunsTemporaries(int directory, std::span<const std::string_view> names,
                                std::string_view target, std::uint64_t largestBytes);

}  // namespace zarn::platform
