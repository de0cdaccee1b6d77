// PBM, PGM and PPM, plain (ASCII) and raw (binary), any maximum value up to 65535: the
// single-header decoder reads only the raw grey and colour forms, and pbmtext writes the raw
// bitmap, so all six are read here.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "picture/picture.h"
#include "picture/picture_decoder.h"

namespace zarn::picture {

// True for a P1 to P6 signature.
bool LooksLikePnm(std::span<const std::uint8_t> bytes);

// The size from the header, or a refusal ("" when the size was read).
std::string ReadPnmSize(std::span<const std::uint8_t> bytes, PictureSize& size);

// The first picture of the file: grey (P1, P2, P4, P5) or colour (P3, P6), samples scaled to
// 0..255; a bitmap's 1 is black.
DecodedPicture DecodePnm(std::span<const std::uint8_t> bytes);

}  // namespace zarn::picture
