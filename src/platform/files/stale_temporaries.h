// The temporary files of saves whose runs have ended without cleaning up (SIGKILL, a power cut):
// each is named ".bmpzarn~<name>~XXXXXX.tmp" and stays locked by its run for as long as the run
// goes on, so a file whose lock can be taken belongs to no live run. Each host sweeps in its own
// form (posix/stale_sweep.h, win32/stale_sweep.h).
#pragma once

#include <string>
#include <string_view>

namespace zarn::platform {

// The name form, with six characters of the suffix alphabet.
std::string TemporaryNameFor(std::string_view target);
bool IsTemporaryNameFor(std::string_view name, std::string_view target);

}  // namespace zarn::platform
