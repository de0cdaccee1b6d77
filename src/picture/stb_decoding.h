// The PNG, BMP, GIF and JPEG decoders: a public-domain single-header decoder, compiled in one
// file with every other format it knows left out.
#pragma once

#include <cstdint>
#include <span>

#include "picture/picture_decoder.h"

namespace zarn::picture {

// The size from the header alone, or a refusal ("" when the size was read).
std::string ReadSizeWithStb(std::span<const std::uint8_t> bytes, PictureSize& size);

// The samples, in the channels the file stores (16-bit samples scaled down to 8).
DecodedPicture DecodeWithStb(std::span<const std::uint8_t> bytes);

}  // namespace zarn::picture
