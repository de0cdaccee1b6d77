// The program's own 8 x 8 character set for the printable codes 32 to 126.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace zarn {

using Glyph = std::array<std::uint8_t, 8>;  // top row first, bit 7 the leftmost pixel

// The glyph of code; codes outside 32..126 draw as a blank cell.
const Glyph& GlyphFor(std::uint8_t code);

// The printable code whose glyph is exactly these eight rows, if any (the space for a blank).
std::optional<std::uint8_t> CodeForGlyph(const Glyph& rows);

}  // namespace zarn
