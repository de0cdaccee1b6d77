// The short account of a run that stays on the user's screen after a run at a terminal: a line
// for each icon in slot order, then the outcome.
#pragma once

#include <optional>
#include <string>

#include "conversion/run_account.h"

namespace zarn {

// directory is where the run worked, when the host could name it. Lines end in LF.
std::string FormatRunAccount(const RunAccount& account,
                             const std::optional<std::string>& directory);

}  // namespace zarn
