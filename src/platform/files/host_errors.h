// The one place where the host's failure codes (errno; GetLastError on Windows) become the
// program's error numbers.
#pragma once

#include <cstdint>

#include "errors/error.h"

namespace zarn::platform {

// What the program was doing when the host refused: the same code means different things for
// different operations (ENOSPC is a full directory on create and a full disk on write). List is
// opening or reading the current directory.
enum class HostOperation : std::uint8_t { Open, Create, Read, Write, Close, List };

ErrorNumber ErrorForHostFailure(HostOperation operation, int hostError);

}  // namespace zarn::platform
