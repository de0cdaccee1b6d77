// Turns the bytes of a PNG, BMP, GIF, PNM or JPEG file into a picture, or says in one line why
// not. A picture larger than kLargestPictureSidePx on either side is refused from its header,
// before any pixel is decoded, so memory stays bounded whatever the header claims.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "picture/picture.h"

namespace zarn::picture {

inline constexpr std::uint32_t kLargestPictureSidePx = 8192;

struct DecodedPicture {
  Picture picture;      // set when refusal is empty
  std::string refusal;  // one line, no name: "a damaged PNG (bad CRC)"
};

DecodedPicture DecodePicture(std::span<const std::uint8_t> bytes);

}  // namespace zarn::picture
