// core.iconSlots, core.landedIcon and core.writeIcon: the converter's discovery, its loader's
// verdict and drawing, and the BMP prepare writes, for the page's slots and its editor.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <memory>

#include "conversion/icon_discovery.h"
#include "fileio/dos_text.h"
#include "fontfile/icon_tables.h"
#include "platform/files/atomic_file.h"
#include "platform/files/read_only_file.h"
#include "web/core_reply.h"
#include "zarnfont/icon_bmp.h"
#include "zarnfont/icon_warnings.h"
#include "zarnfont/landed_icon.h"

namespace {

using namespace zarn;

constexpr int kRefused = 0;
constexpr int kLanded = 1;
constexpr std::size_t kIconWidthPx = 8 * zarnfont::kSlotRowBytes;
constexpr std::size_t kIconPixels = kIconWidthPx * zarnfont::kSlotRows;

int IconSlots(const std::string& directory) {
  if (const std::optional<ErrorNumber> refused = platform::ChangeCurrentDirectory(directory)) {
    return web::ReplyFailure(*refused);
  }
  const auto names = std::make_unique<IconNameList>();
  DosDirectory listed;
  const std::int16_t count = CollectIconNames(*names, listed);
  SortIconNames(*names, count);
  const int slots = std::min<int>(count, kIconSlots);
  for (int i = 0; i < slots; ++i) {
    const std::string dosName(WithoutTrailingBlanks(AsText((*names)[static_cast<std::size_t>(i)])));
    web::AddReplyPart(HostNameFor(listed, dosName).value_or(std::string()));
    web::AddReplyPart(dosName);
  }
  return slots;
}

std::optional<ErrorNumber> HeadProblem(const platform::FileHead& head) {
  switch (head.outcome) {
    case platform::FileHeadOutcome::Read: return std::nullopt;
    case platform::FileHeadOutcome::Missing: return ErrorNumber::FileNotFound;
    case platform::FileHeadOutcome::NotRegular: return ErrorNumber::PathFileAccessError;
    case platform::FileHeadOutcome::Refused: return head.error;
  }
  return ErrorNumber::PathFileAccessError;
}

// The file's head as check reads it, or the whole file where its rows reach past that.
int LandedIcon(const std::string& path) {
  platform::FileHead head = platform::ReadFileHead(path, zarnfont::kIconReadLimitBytes);
  if (const std::optional<ErrorNumber> problem = HeadProblem(head)) {
    return web::ReplyFailure(*problem);
  }
  zarnfont::LandedIcon landed = zarnfont::LandIcon(head.bytes, head.sizeBytes);
  if (!landed.verdict.refusal && !landed.pixels) {
    head = platform::ReadFileHead(path, static_cast<std::size_t>(head.sizeBytes));
    if (const std::optional<ErrorNumber> problem = HeadProblem(head)) {
      return web::ReplyFailure(*problem);
    }
    landed = zarnfont::LandIcon(head.bytes, head.sizeBytes);
  }
  if (landed.verdict.refusal) {
    web::AddReplyPart(RejectReasonLine(*landed.verdict.refusal));
    return kRefused;
  }
  std::vector<std::uint8_t> pixels(kIconPixels);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = (landed.pixels->at(i / 8) >> (7 - i % 8)) & 1u;
  }
  web::AddReplyPart(std::move(pixels));
  return kLanded;
}

int WriteIcon(const std::string& path, const std::uint8_t* pixels) {
  std::array<std::uint8_t, zarnfont::kSlotRowBytes * zarnfont::kSlotRows> rows{};
  for (std::size_t i = 0; i < kIconPixels; ++i) {
    if (pixels[i] != 0) {
      rows[i / 8] |= static_cast<std::uint8_t>(0x80u >> (i % 8));
    }
  }
  const SlotBlock block{SlotKind::ExpectedBlock, kIconBlockWidthPx, kBigBlockHeightRows,
                        zarnfont::kSlotRowBytes, rows};
  const auto bytes = zarnfont::IconBmp(block);
  const std::span<const std::uint8_t> parts[] = {bytes};
  platform::ReplaceFileAtomically(path, parts);
  return 0;
}

}  // namespace

extern "C" {

// Replies with the host name and the DOS name of each icon that gets a slot, in slot order.
EMSCRIPTEN_KEEPALIVE int zarn_icon_slots(const char* directory) {
  return web::Answer([&] { return IconSlots(directory); });
}

// 1: the pixels, one byte each (1 lit); 0: the refusal's line; -1: why the file cannot be read.
EMSCRIPTEN_KEEPALIVE int zarn_landed_icon(const char* path) {
  return web::Answer([&] { return LandedIcon(path); });
}

// pixels: 64 x 72 bytes, one a pixel, rows top first. 0, or -1 with the reason.
EMSCRIPTEN_KEEPALIVE int zarn_write_icon(const char* path, const std::uint8_t* pixels) {
  return web::Answer([&] { return WriteIcon(path, pixels); });
}

}  // extern "C"
