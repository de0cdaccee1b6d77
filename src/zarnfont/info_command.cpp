/*
 * Prints the header fields and slots of font files and, for a small table, whether each slot holds
 * the odd rows of the big table's slot. RunInfo loads all the files before it prints the first,
 * since a small font may be named ahead of the big one it is compared with. DescribeFontFile then
 * builds one report per loaded file, with one line from SlotLine per slot.
 */
#include "zarnfont/info_command.h"

#include <cstdio>
#include <memory>

#include "fileio/printable_text.h"
#include "zarnfont/font_input.h"

namespace zarn::zarnfont {

namespace {

// k counts from 0 and the printed slot from 1. The comparison is added only for a small table and
// only when big is set, so a big table's own lines stay without one.
std::string SlotLine(const FontFile& font, std::size_t k, const FontFile* big) {
  const SlotBlock& block = font.slots[k];
  char text[128];
  switch (block.kind) {
    case SlotKind::Empty: std::snprintf(text, sizeof text, "  slot %2zu: empty", k + 1); break;
    case SlotKind::ExpectedBlock:
      std::snprintf(text, sizeof text, "  slot %2zu: icon %u x %u", k + 1, block.widthPx,
                    block.heightRows);
      break;
    case SlotKind::OtherBlock:
      std::snprintf(text, sizeof text, "  slot %2zu: other block %u x %u", k + 1, block.widthPx,
                    block.heightRows);
      break;
  }
  std::string line = text;
  if (big != nullptr && font.table == FontTableKind::Small) {
    const std::string bigSlot = "big slot " + std::to_string(k + 1);
    if (!SmallSlotIsOddRowsOf(big->slots[k], block)) {
      line += ", NOT the odd rows of " + bigSlot;
    } else if (block.kind == SlotKind::Empty) {
      line += ", as is " + bigSlot;
    } else {
      line += ", the odd rows of " + bigSlot;
    }
  }
  return line + "\n";
}

// The report of one font file; big, when given, is the big table to compare a small one with.
std::string DescribeFontFile(const std::string& name, const FontFile& font, const FontFile* big) {
  char header[128];
  std::snprintf(header, sizeof header,
                ": the %s table (64 x %u icons)\n"
                "  marker %02X, segment %04X, offset %04X, length %u\n",
                TableNameOf(font.table), ExpectedHeightOf(font.table), font.marker, font.segment,
                font.offset, font.length);
  std::string text = PrintableText(name) + header;
  for (std::size_t k = 0; k < font.slots.size(); ++k) {
    text += SlotLine(font, k, big);
  }
  return text;
}

}  // namespace

int RunInfo(const std::vector<std::string>& files) {
  std::vector<std::unique_ptr<FontFile>> fonts;
  const FontFile* big = nullptr;
  for (const std::string& name : files) {
    // A file that fails to load still takes its place as a null, so that fonts[i] stays the font
    // of files[i].
    fonts.push_back(LoadFontFile(name));
    if (fonts.back() && fonts.back()->table == FontTableKind::Big && big == nullptr) {
      // The first big table serves every small one. The pointer outlives growth of the vector, as
      // only the unique_ptr moves and not the FontFile.
      big = fonts.back().get();
    }
  }
  int status = kExitOk;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!fonts[i]) {
      // One bad file decides the exit status, but the others are still reported.
      status = kExitProblem;
      continue;
    }
    if (!Say(DescribeFontFile(files[i], *fonts[i], big))) {
      return kExitProblem;
    }
  }
  return status;
}

namespace {

int InfoFromArguments(const ParsedArguments& arguments) {
  return RunInfo(arguments.positionals.empty() ? kDefaultFontFiles : arguments.positionals);
}

}  // namespace

const Command kInfoCommand = {
    .name = "info",
    .summary = "Header fields and slots of font files",
    .positional = "FILE",
    .positionalHelp = "font files (default: ZarnBig.fnt ZarnSmal.fnt)",
    .mostPositionals = kAnyCount,
    .run = InfoFromArguments,
};

}  // namespace zarn::zarnfont
