// A grey sheet as PNG bytes (8-bit greyscale, no interlace).
#pragma once

#include <cstdint>
#include <vector>

#include "zarnfont/icon_sheet.h"

namespace zarn::zarnfont {

// Empty when the encoder fails: libpng only for want of memory, the Windows Imaging Component
// also where the system lacks it.
std::vector<std::uint8_t> EncodePng(const Sheet& sheet);

}  // namespace zarn::zarnfont
