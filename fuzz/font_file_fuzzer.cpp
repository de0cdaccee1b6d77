// ReadFontFile on arbitrary bytes: it never reads outside its input, and what it accepts is
// consistent: a file of exactly 7 + length bytes, every slot block inside its slot.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>

#include "fontfile/font_file_reader.h"

namespace {

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "font_file_fuzzer: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The bytes are copied, so ASan sees any read past the input's end.
  const auto copy = std::make_unique<std::uint8_t[]>(size);
  std::copy(data, data + size, copy.get());
  const std::span<const std::uint8_t> bytes(copy.get(), size);

  auto font = std::make_unique<zarn::FontFile>();
  const zarn::FontFileReading reading = zarn::ReadFontFile(bytes, size, *font);
  if (!reading.ok) {
    if (reading.problem.empty()) {
      Finding("a refusal without a reason");
    }
    return 0;
  }
  if (size != zarn::kMemoryImageHeaderBytes + font->length) {
    Finding("accepted a file whose size is not 7 + length");
  }
  const std::size_t slotBytes = zarn::SlotBytesOf(font->table);
  for (std::size_t k = 0; k < font->slots.size(); ++k) {
    const zarn::SlotBlock& block = font->slots[k];
    const std::uint8_t* slotStart = font->data.data() + slotBytes * k;
    if (block.kind == zarn::SlotKind::Empty) {
      continue;
    }
    if (block.rows.data() != slotStart + 4 ||
        block.rows.size() != block.rowBytes * block.heightRows ||
        4 + block.rows.size() > slotBytes) {
      Finding("a slot block reaches outside its slot");
    }
    unsigned lit = 0;
    for (std::size_t y = 0; y < block.heightRows; ++y) {
      for (std::size_t x = 0; x < block.widthPx; ++x) {
        lit += zarn::PixelLit(block, x, y);
      }
    }
    (void)lit;
    (void)zarn::SmallSlotIsOddRowsOf(block, block);
  }
  return 0;
}
