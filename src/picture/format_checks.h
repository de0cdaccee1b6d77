// What the decoders would pass over: a PNG's chunk checksums, a BMP's forms the single-header
// decoder does not read (that bmp_decoding does not take either) and its pixels cut short (which
// they would fill with black), a JPEG or the first frame of a GIF cut short, and a JPEG Huffman
// table of more than 256 codes (which the decoder would write past its table).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "picture/picture.h"

namespace zarn::picture {

// The size in the header chunk, or a refusal ("" when the size was read).
std::string ReadPngSize(std::span<const std::uint8_t> bytes, PictureSize& size);

// Each returns a refusal, or "" for a file worth decoding.
std::string CheckPngChunks(std::span<const std::uint8_t> bytes);
std::string CheckJpegSegments(std::span<const std::uint8_t> bytes);
std::string CheckGifFirstFrame(std::span<const std::uint8_t> bytes);

}  // namespace zarn::picture
