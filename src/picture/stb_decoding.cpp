/*
 * Compiles the stb_image implementation into this file and wraps two of its in-memory calls, one
 * for the size and one for the pixels. Its functions are static here, so other files reach them
 * through these wrappers. A failure becomes a refusal text, and decoded pixels leave in a
 * PixelBuffer that frees them through stb_image.
 */
#include "picture/stb_decoding.h"

#include <climits>

// Only the formats zarnfont prepare takes: the decoder's other parsers are not even compiled.
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_FAILURE_USERMSG
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace zarn::picture {

namespace {

// Call it right after the failed call: the decoder keeps just its latest reason.
std::string Reason() {
  const char* reason = stbi_failure_reason();
  return reason == nullptr ? "not decoded" : reason;
}

// The decoder takes an int length, so a longer span is read as its first INT_MAX bytes.
int LengthOf(std::span<const std::uint8_t> bytes) {
  return bytes.size() > static_cast<std::size_t>(INT_MAX) ? INT_MAX
                                                          : static_cast<int>(bytes.size());
}

void ReleasePixels(void* pixels) {
  stbi_image_free(pixels);
}

}  // namespace

std::string ReadSizeWithStb(std::span<const std::uint8_t> bytes, PictureSize& size) {
  int width = 0;
  int height = 0;
  int channels = 0;
  if (stbi_info_from_memory(bytes.data(), LengthOf(bytes), &width, &height, &channels) == 0) {
    return Reason();
  }
  if (width <= 0 || height <= 0) {
    return "no pixels";
  }
  size = PictureSize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
  return "";
}

DecodedPicture DecodeWithStb(std::span<const std::uint8_t> bytes) {
  DecodedPicture decoded;
  int width = 0;
  int height = 0;
  int channels = 0;
  // The last 0 asks for the file's own channel count, which the picture then records.
  stbi_uc* pixels =
      stbi_load_from_memory(bytes.data(), LengthOf(bytes), &width, &height, &channels, 0);
  if (pixels == nullptr) {
    decoded.refusal = Reason();
    return decoded;
  }
  decoded.picture.pixels = PixelBuffer(pixels, &ReleasePixels);
  decoded.picture.widthPx = static_cast<std::uint32_t>(width);
  decoded.picture.heightPx = static_cast<std::uint32_t>(height);
  decoded.picture.channels = static_cast<std::uint8_t>(channels);
  return decoded;
}

}  // namespace zarn::picture
