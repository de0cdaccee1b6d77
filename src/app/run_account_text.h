// The short account of a run, written once the display is handed back: a line for each icon in
// slot order, then the outcome. It stays on the user's screen after a run at a terminal, and
// goes to standard error wherever the screen is not seen.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "conversion/run_account.h"

namespace zarn {

// directory is where the run worked, when the host could name it. Lines end in LF. With a
// width, a longer line is broken at its blanks into lines of at most width characters, the
// later ones indented.
std::string FormatRunAccount(const RunAccount& account, const std::optional<std::string>& directory,
                             std::optional<std::size_t> width = std::nullopt);

}  // namespace zarn
