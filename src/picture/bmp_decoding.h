// The BMP forms the single-header decoder does not read: RLE8 and RLE4 compression, 2 bits a
// pixel, and any picture with an info header of a size it does not know (16 and 64 bytes,
// OS/2's second form, or 52), bit fields included. Everything else goes to that decoder.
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

// True for a BMP that DecodeOwnBmp reads and the single-header decoder does not.
bool NeedsOwnBmpDecoding(std::span<const std::uint8_t> bytes);

// The size from the header (of any BMP), or a refusal ("" when the size was read).
std::string ReadBmpSize(std::span<const std::uint8_t> bytes, PictureSize& size);

// For a BMP whose pixels are a JPEG (compression 4) or PNG (5) stream: that stream, bounded by
// the file and the header's image size, and whether it should be a PNG. Empty otherwise.
std::span<const std::uint8_t> EmbeddedStream(std::span<const std::uint8_t> bytes, bool& png);

// The picture as red, green and blue (and alpha, with an alpha mask), from its palette or its
// colour masks.
DecodedPicture DecodeOwnBmp(std::span<const std::uint8_t> bytes);

}  // namespace zarn::picture
