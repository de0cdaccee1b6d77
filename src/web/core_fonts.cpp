// core.fontSlots: a font file read back by zarnfont's own reading, each slot as it shows.
#include <emscripten/emscripten.h>

#include <new>

#include "errors/error.h"
#include "fontfile/font_file_reader.h"
#include "platform/streams/web/page_streams.h"
#include "web/core_reply.h"
#include "zarnfont/font_input.h"

namespace {

constexpr int kFailed = -1;

int Failed(zarn::ErrorNumber number) {
  zarn::platform::CollectStandardStreams(nullptr);
  zarn::web::ClearReply();
  zarn::web::AddReplyPart(zarn::ErrorText(number));
  return kFailed;
}

}  // namespace

extern "C" {

// 0 for the big table, 1 for the small one, replying with the twelve slots (64 x height bytes,
// one a pixel); -1 with zarnfont's line for the file.
EMSCRIPTEN_KEEPALIVE int zarn_font_slots(const char* path) {
  using namespace zarn;
  web::ClearReply();
  platform::PageStreams streams;
  platform::CollectStandardStreams(&streams);
  try {
    const std::unique_ptr<FontFile> font = zarnfont::LoadFontFile(path);
    platform::CollectStandardStreams(nullptr);
    if (!font) {
      std::string line = streams.error;
      while (!line.empty() && line.back() == '\n') {
        line.pop_back();
      }
      web::AddReplyPart(line);
      return kFailed;
    }
    const std::size_t height = ExpectedHeightOf(font->table);
    std::vector<std::uint8_t> pixels(kIconBlockWidthPx * height);
    for (const SlotBlock& slot : font->slots) {
      for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < kIconBlockWidthPx; ++x) {
          pixels[y * kIconBlockWidthPx + x] = SlotPixelLit(slot, x, y) ? 1 : 0;
        }
      }
      web::AddReplyPart(pixels);
    }
    return font->table == FontTableKind::Big ? 0 : 1;
  } catch (const ZarnError& error) {
    return Failed(error.number);
  } catch (const std::bad_alloc&) {
    return Failed(ErrorNumber::OutOfMemory);
  }
}

}  // extern "C"
