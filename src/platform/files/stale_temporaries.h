// The temporary files of saves whose runs have ended without cleaning up (SIGKILL, a power cut):
// each is named ".bmpzarn~<name>~XXXXXX.tmp" and stays locked (flock) by its run for as long as
// the run goes on, so a file whose lock can be taken belongs to no live run.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::platform {

// The name form, with six characters of the suffix alphabet.
std::string TemporaryNameFor(std::string_view target);
bool IsTemporaryNameFor(std::string_view name, std::string_view target);

// POSIX: the names in the directory open as directory. Best effort: what could be listed.
std::vector<std::string> ListNamesForSweep(int directory);

// POSIX: removes, of names (the directory's entries), the files that are provably an ended
// run's temporary files for target: the name has the form, the file is a regular file owned by
// this user and at most largestBytes long, and its lock is free. Best effort: a file that cannot
// be opened or locked is left for a later run; the save does not depend on it.
void RemoveEndedRunsTemporaries(int directory, std::span<const std::string_view> names,
                                std::string_view target, std::uint64_t largestBytes);

}  // namespace zarn::platform
