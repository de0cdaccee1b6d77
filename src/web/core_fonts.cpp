// core.fontSlots: a font file read back by zarnfont's own reading, each slot as it shows.
#include <emscripten/emscripten.h>

#include "fontfile/font_file_reader.h"
#include "platform/streams/web/page_streams.h"
#include "web/core_reply.h"
#include "zarnfont/font_input.h"

namespace {

using namespace zarn;

// zarnfont's reading, its complaint collected rather than written.
std::unique_ptr<FontFile> LoadFontFile(const std::string& path, std::string& complaint) {
  platform::PageStreams streams;
  platform::CollectStandardStreams(&streams);
  struct Uncollect {
    ~Uncollect() { platform::CollectStandardStreams(nullptr); }
  } uncollect;
  std::unique_ptr<FontFile> font = zarnfont::LoadFontFile(path);
  complaint = std::move(streams.error);
  return font;
}

int FontSlots(const std::string& path) {
  std::string complaint;
  const std::unique_ptr<FontFile> font = LoadFontFile(path, complaint);
  if (!font) {
    while (!complaint.empty() && complaint.back() == '\n') {
      complaint.pop_back();
    }
    return web::ReplyFailure(complaint);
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
}

}  // namespace

extern "C" {

// 0 for the big table, 1 for the small one, replying with the twelve slots (64 x height bytes,
// one a pixel); -1 with zarnfont's line for the file.
EMSCRIPTEN_KEEPALIVE int zarn_font_slots(const char* path) {
  return zarn::web::Answer([&] { return FontSlots(path); });
}

}  // extern "C"
