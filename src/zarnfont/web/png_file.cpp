#include "zarnfont/png_file.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

// The page has no libpng: the single-header encoder from the same collection as prepare's
// decoder writes the sheet as 8-bit grey pixels straight into the result.
namespace zarn::zarnfont {

namespace {

void AppendToVector(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const Sheet& sheet) {
  std::vector<std::uint8_t> out;
  if (stbi_write_png_to_func(AppendToVector, &out, sheet.widthPx, sheet.heightPx, 1,
                             sheet.gray.data(), sheet.widthPx) == 0) {
    return {};
  }
  return out;
}

}  // namespace zarn::zarnfont
