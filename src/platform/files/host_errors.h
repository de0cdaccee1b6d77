// The one place where the host's failure codes (errno; GetLastError on Windows) become the
// program's error numbers.
#pragma once

#include <cstdint>

#include "errors/error.h"

namespace zarn::platform {

// What the program was doing when the host refused: the same code means different things for
// different operations (ENOSPC is a full directory on create and a full disk on write).
enum class HostOperation : std::uint8_t { Open, Create, Read, Write, Close };

ErrorNumber ErrorForHostFailure(HostOperation operation, int hostError);

// Whether an open refused with this code may be tried again with less access (read/write, then
// write-only, then read-only): denied permissions, a read-only file system, a busy or locked
// file, a directory.
bool IsAccessDenial(int hostError);

}  // namespace zarn::platform
