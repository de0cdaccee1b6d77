// The BMP forms the single-header decoder does not read: RLE8 and RLE4 compression, 2 bits a
// pixel, and palette pictures with an info header of a size it does not know (16 and 64 bytes,
// OS/2's second form, or 52). Everything else goes to that decoder.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "picture/picture.h"
#include "picture/picture_decoder.h"

namespace zarn::picture {

// For a BMP the single-header decoder reads: a refusal where it would pass over something (a
// form it does not know, pixels cut short, which it would fill with black), or "".
std::string CheckBmpForm(std::span<const std::uint8_t> bytes);

// True for a BMP that DecodePaletteBmp reads and the single-header decoder does not.
bool NeedsOwnBmpDecoding(std::span<const std::uint8_t> bytes);

// The size from the header (of any BMP), or a refusal ("" when the size was read).
std::string ReadBmpSize(std::span<const std::uint8_t> bytes, PictureSize& size);

// The picture as red, green and blue from its palette.
DecodedPicture DecodePaletteBmp(std::span<const std::uint8_t> bytes);

}  // namespace zarn::picture
