// A grey sheet as PNG bytes (8-bit greyscale, no interlace).
#pragma once

#include <cstdint>
#include <vector>

#include "zarnfont/icon_sheet.h"

namespace zarn::zarnfont {

// Empty when libpng fails (it only fails for want of memory here).
std::vector<std::uint8_t> EncodePng(const Sheet& sheet);

}  // namespace zarn::zarnfont
