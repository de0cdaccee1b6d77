// The temporary files of saves whose runs have ended without cleaning up (SIGKILL, a power cut):
// each is named ".<name>.XXXXXX" and stays locked (flock) by its run for as long as the run goes
// on, so a file whose lock can be taken belongs to no live run.
#pragma once

#include <string>
#include <string_view>

namespace zarn::platform {

// ".<target>." followed by six characters of the suffix alphabet.
std::string TemporaryNameFor(std::string_view target);
bool IsTemporaryNameFor(std::string_view name, std::string_view target);

// Removes the temporary files for target in the directory open as directory whose runs have
// ended. Best effort: a directory that cannot be listed, or a file that cannot be opened or
// locked, is left for a later run; the save does not depend on it.
void RemoveEndedRunsTemporaries(int directory, std::string_view target);

}  // namespace zarn::platform
