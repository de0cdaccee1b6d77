// The one place that chooses how the program talks to the user.
#pragma once

#include <memory>

#include "screen/console_port.h"

namespace zarn::platform {

std::unique_ptr<ConsolePort> OpenHostConsole();

}  // namespace zarn::platform
