// The Windows handle that descriptor 0, 1 or 2 stands for (any other number: standard error).
#pragma once

#include <windows.h>

namespace zarn::platform {

HANDLE StandardHandle(int descriptor);

}  // namespace zarn::platform
