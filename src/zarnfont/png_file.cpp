#include "zarnfont/png_file.h"

#include <png.h>
#include <zlib.h>

namespace zarn::zarnfont {

namespace {

void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

// libpng's own messages would reach standard error beside zarnfont's one line: a failure goes
// back to WritePng's setjmp without a word, and a warning is dropped.
[[noreturn]] void FailQuietly(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// No C++ object is made in this frame: libpng leaves it by longjmp when it fails.
bool WritePng(const Sheet& sheet, png_bytep* rows, std::vector<std::uint8_t>* out) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, FailQuietly, IgnoreWarning);
  if (png == nullptr) {
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, AppendToVector, NoFlush);
  // The sheet is a few grey levels in runs, each icon row repeated scale times: the Up filter
  // turns a repeated row into zeros and run-length matching finds the rest, at a fraction of
  // the cost of the default filter search and full deflate.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_compression_strategy(png, Z_RLE);
  png_set_compression_mem_level(png, 4);
  png_set_IHDR(png, info, static_cast<png_uint_32>(sheet.widthPx),
               static_cast<png_uint_32>(sheet.heightPx), 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const Sheet& sheet) {
  std::vector<png_bytep> rows(static_cast<std::size_t>(sheet.heightPx));
  for (std::size_t y = 0; y < rows.size(); ++y) {
    rows[y] =
        const_cast<png_bytep>(sheet.gray.data() + y * static_cast<std::size_t>(sheet.widthPx));
  }
  std::vector<std::uint8_t> out;
  if (!WritePng(sheet, rows.data(), &out)) {
    return {};
  }
  return out;
}

}  // namespace zarn::zarnfont
