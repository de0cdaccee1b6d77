// An icon slot as the BMP that bmpzarn reads back into the same slot: 64 x 72, one bit a pixel,
// a 40-byte info header, rows bottom first from byte 62, black then white in the palette (a lit
// pixel shows white on black, as the screen showed it).
#pragma once

#include <array>
#include <cstdint>

#include "fontfile/font_file_reader.h"

namespace zarn::zarnfont {

inline constexpr std::size_t kIconBmpBytes = 62 + 72 * 8;

// big is a 64 x 72 block of the big table.
std::array<std::uint8_t, kIconBmpBytes> IconBmp(const SlotBlock& big);

}  // namespace zarn::zarnfont
