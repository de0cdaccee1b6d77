/*
 * Checks a font file held in memory and splits its table into icon slots. ReadFontFile goes from
 * the header to the exact file size and then to each slot, and stops at the first problem with a
 * text for the user. JudgeSlot sorts each slot into empty, expected or other, and
 * SmallSlotIsOddRowsOf relies on those kinds when it compares a big slot with a small one.
 */
#include "fontfile/font_file_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace zarn {

namespace {

// Low byte first: 34 12 reads as 0x1234. The caller makes sure that both bytes are there.
std::uint16_t Word(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

FontFileReading Problem(std::string text) {
  return FontFileReading{false, std::move(text)};
}

// Judges one slot of slotBytes bytes; nullopt when its block header claims more than it holds.
std::optional<SlotBlock> JudgeSlot(std::span<const std::uint8_t> slot, FontTableKind table) {
  SlotBlock block;
  // Without this test a slot of zeros would pass as a 0 x 0 block of the other kind.
  if (std::all_of(slot.begin(), slot.end(), [](std::uint8_t b) { return b == 0; })) {
    return block;
  }
  block.widthPx = Word(slot, 0);
  block.heightRows = Word(slot, 2);
  // Rows are padded to whole bytes: 12 pixels take 2 bytes, so a 12 x 10 block needs 4 + 2 * 10 =
  // 24 bytes with its header.
  block.rowBytes = (std::size_t{block.widthPx} + 7) / 8;
  const std::uint64_t blockBytes = 4 + std::uint64_t{block.rowBytes} * block.heightRows;
  if (blockBytes > slot.size()) {
    return std::nullopt;
  }
  block.rows = slot.subspan(4, static_cast<std::size_t>(blockBytes - 4));
  const bool expected =
      block.widthPx == kIconBlockWidthPx && block.heightRows == ExpectedHeightOf(table);
  block.kind = expected ? SlotKind::ExpectedBlock : SlotKind::OtherBlock;
  return block;
}

}  // namespace

std::size_t SlotBytesOf(FontTableKind table) {
  return table == FontTableKind::Big ? 2 * kBigSlotWords : 2 * kSmallSlotWords;
}

std::uint16_t ExpectedHeightOf(FontTableKind table) {
  return table == FontTableKind::Big ? kBigBlockHeightRows : kSmallBlockHeightRows;
}

const char* TableNameOf(FontTableKind table) {
  return table == FontTableKind::Big ? "big" : "small";
}

// On failure font keeps whatever was filled in before the problem, so it is usable only after a
// successful reading. The bytes must reach as far as the header and data whenever the stated size
// does.
FontFileReading ReadFontFile(std::span<const std::uint8_t> fileBytes, std::uint64_t fileSizeBytes,
                             FontFile& font) {
  // A stated size below the bytes in hand gives way to their count.
  fileSizeBytes = std::max<std::uint64_t>(fileSizeBytes, fileBytes.size());
  if (fileSizeBytes < kMemoryImageHeaderBytes) {
    return Problem("cut short: " + std::to_string(fileSizeBytes) +
                   " bytes, less than the 7-byte header");
  }
  font.marker = fileBytes[0];
  font.segment = Word(fileBytes, 1);
  font.offset = Word(fileBytes, 3);
  font.length = Word(fileBytes, 5);
  if (font.marker != kMemoryImageMarker) {
    char text[80];
    std::snprintf(text, sizeof text, "wrong marker %02X (a font file starts with FD)", font.marker);
    return Problem(text);
  }
  // The length alone tells the two tables apart, and it also bounds the copy below to one of two
  // known sizes.
  if (font.length == kBigTableBytes) {
    font.table = FontTableKind::Big;
  } else if (font.length == kSmallTableBytes) {
    font.table = FontTableKind::Small;
  } else {
    return Problem("wrong length " + std::to_string(font.length) + " in the header (" +
                   std::to_string(kBigTableBytes) + " for the big table, " +
                   std::to_string(kSmallTableBytes) + " for the small one)");
  }
  const std::uint64_t wholeBytes = kMemoryImageHeaderBytes + font.length;
  if (fileSizeBytes < wholeBytes) {
    return Problem("cut short: " + std::to_string(fileSizeBytes - kMemoryImageHeaderBytes) +
                   " of the " + std::to_string(font.length) + " data bytes");
  }
  if (fileSizeBytes > wholeBytes) {
    return Problem(std::to_string(fileSizeBytes - wholeBytes) + " extra bytes after the " +
                   std::to_string(font.length) + " data bytes");
  }
  std::memcpy(font.data.data(), fileBytes.data() + kMemoryImageHeaderBytes, font.length);
  const std::size_t slotBytes = SlotBytesOf(font.table);
  for (int k = 0; k < kIconSlots; ++k) {
    // Taken from font's own copy, so the rows kept in each slot point into font.data and do not
    // need fileBytes after the return.
    const std::span<const std::uint8_t> slot(font.data.data() + slotBytes * k, slotBytes);
    const std::optional<SlotBlock> block = JudgeSlot(slot, font.table);
    if (!block) {
      return Problem("slot " + std::to_string(k + 1) + " claims a " +
                     std::to_string(Word(slot, 0)) + " x " + std::to_string(Word(slot, 2)) +
                     " block, which does not fit its " + std::to_string(slotBytes) + " bytes");
    }
    font.slots[static_cast<std::size_t>(k)] = *block;
  }
  return FontFileReading{true, {}};
}

bool SmallSlotIsOddRowsOf(const SlotBlock& big, const SlotBlock& small) {
  if (big.kind == SlotKind::Empty && small.kind == SlotKind::Empty) {
    return true;
  }
  // The heights are checked as well as the kinds because a kind is judged against its own table: a
  // small block passed as the big one would still be an expected block.
  if (big.kind != SlotKind::ExpectedBlock || small.kind != SlotKind::ExpectedBlock ||
      big.heightRows != kBigBlockHeightRows || small.heightRows != kSmallBlockHeightRows) {
    return false;
  }
  // Small row 0 must equal big row 1, small row 1 big row 3, and so on. Both blocks have the
  // expected width here, so their rows are equally long.
  for (std::size_t r = 0; r < kSmallBlockHeightRows; ++r) {
    if (std::memcmp(small.rows.data() + r * small.rowBytes,
                    big.rows.data() + (2 * r + 1) * big.rowBytes, small.rowBytes) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace zarn
