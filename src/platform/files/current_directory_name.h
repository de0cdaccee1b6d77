// The name of the current directory, only ever shown to the user: the files are always reached
// relative to the directory itself, never through this name.
#pragma once

#include <optional>
#include <string>

namespace zarn::platform {

// Nothing when the host cannot name it (a path longer than its limit, a removed directory).
std::optional<std::string> CurrentDirectoryName();

}  // namespace zarn::platform
