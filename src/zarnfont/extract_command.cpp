#include "zarnfont/extract_command.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "fileio/printable_text.h"
#include "platform/files/atomic_file.h"
#include "platform/files/read_only_file.h"
#include "zarnfont/font_input.h"
#include "zarnfont/icon_bmp.h"
#include "zarnfont/output_paths.h"

namespace zarn::zarnfont {

namespace {

std::string IconFileName(std::size_t slot) {
  char name[16];
  std::snprintf(name, sizeof name, "ICON%02zu.BMP", slot + 1);
  return name;
}

bool HoldsIcon(const std::string& path, std::span<const std::uint8_t> icon) {
  const platform::FileHead head = platform::ReadFileHead(path, icon.size() + 1);
  return head.outcome == platform::FileHeadOutcome::Read && std::ranges::equal(head.bytes, icon);
}

std::string Beside(const std::string& path, const std::string& name) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? name : path.substr(0, slash + 1) + name;
}

// Where bmpzarn over the extracted files would not give back the same two fonts. The names come
// as they are shown.
std::vector<std::string> RoundTripNotes(const std::string& fontFile, const FontFile& big,
                                        const FontFile* small, const std::string& smallName) {
  std::vector<std::string> notes;
  if (big.segment != kBigTableSegment || big.offset != 0) {
    notes.push_back(fontFile + "'s header differs from the one bmpzarn writes");
  }
  bool gap = false;
  for (std::size_t k = 0; k < big.slots.size(); ++k) {
    const SlotBlock& block = big.slots[k];
    if (block.kind == SlotKind::Empty) {
      gap = true;
    } else if (block.kind == SlotKind::OtherBlock) {
      notes.push_back("slot " + std::to_string(k + 1) + " holds a " +
                      std::to_string(block.widthPx) + " x " + std::to_string(block.heightRows) +
                      " block, not an icon: not extracted");
      gap = true;
    } else if (gap) {
      notes.push_back("an empty slot comes before slot " + std::to_string(k + 1) +
                      ": bmpzarn fills the slots in order, so its icon would move up");
      gap = false;
    }
  }
  if (small == nullptr) {
    notes.push_back("no small table to compare (" + smallName + "): the round trip is unchecked");
    return notes;
  }
  for (std::size_t k = 0; k < big.slots.size(); ++k) {
    if (!SmallSlotIsOddRowsOf(big.slots[k], small->slots[k])) {
      notes.push_back("slot " + std::to_string(k + 1) + " of " + smallName +
                      " is not the odd rows of the big icon: bmpzarn would write a different " +
                      smallName);
    }
  }
  return notes;
}

}  // namespace

int RunExtract(const std::string& fontFile, const std::string& intoDirectory, bool force) {
  const std::unique_ptr<FontFile> big = LoadFontFile(fontFile);
  if (!big) {
    return kExitProblem;
  }
  if (big->table != FontTableKind::Big) {
    Complain(fontFile, "holds the small table; extract takes the big one (ZarnBig.fnt)");
    return kExitProblem;
  }
  const std::string smallName = Beside(fontFile, "ZarnSmal.fnt");
  std::unique_ptr<FontFile> small;
  if (platform::NameExists(smallName)) {
    small = LoadFontFile(smallName);
    if (small && small->table != FontTableKind::Small) {
      small.reset();
    }
  }

  std::vector<std::size_t> slots;
  for (std::size_t k = 0; k < big->slots.size(); ++k) {
    if (big->slots[k].kind == SlotKind::ExpectedBlock) {
      slots.push_back(k);
    }
  }
  // Every name is checked before the first is written, so a refusal leaves nothing behind.
  if (!force) {
    bool clash = false;
    for (const std::size_t k : slots) {
      const std::string path = Inside(intoDirectory, IconFileName(k));
      if (platform::NameExists(path)) {
        Complain(path, "exists already (--force replaces it)");
        clash = true;
      }
    }
    if (clash) {
      return kExitProblem;
    }
  }
  // All twelve saved as one: written, then flushed together, then renamed in slot order.
  std::vector<std::string> paths;
  std::vector<std::array<std::uint8_t, kIconBmpBytes>> bytes;
  std::vector<std::span<const std::uint8_t>> parts;
  std::vector<platform::FileToSave> files;
  paths.reserve(slots.size());
  bytes.reserve(slots.size());
  parts.reserve(slots.size());
  for (const std::size_t k : slots) {
    paths.push_back(Inside(intoDirectory, IconFileName(k)));
    bytes.push_back(IconBmp(big->slots[k]));
    parts.push_back(bytes.back());
  }
  for (std::size_t i = 0; i < slots.size(); ++i) {
    files.push_back({paths[i], {&parts[i], 1}});
  }
  try {
    if (force) {
      platform::ReplaceFilesAtomically(files);
    } else {
      // Also where another program makes a name after the check above.
      platform::WriteNewFilesAtomically(files);
    }
  } catch (const ZarnError& error) {
    // The file at fault: the first that holds something else than its icon (another program's),
    // else the first.
    std::size_t at = 0;
    while (at + 1 < paths.size() && HoldsIcon(paths[at], bytes[at])) {
      ++at;
    }
    Complain(paths[at], force || !platform::NameExists(paths[at])
                            ? std::string(ErrorText(error.number))
                            : "exists already (--force replaces it)");
    return kExitProblem;
  }
  std::string out;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    out += "slot " + std::to_string(slots[i] + 1) + ": " + PrintableText(paths[i]) + "\n";
  }
  if (slots.empty()) {
    out += PrintableText(fontFile) + ": every slot is empty, nothing to extract\n";
  }
  for (const std::string& note :
       RoundTripNotes(PrintableText(fontFile), *big, small.get(), PrintableText(smallName))) {
    out += "note: " + note + "\n";
  }
  return Say(out) ? kExitOk : kExitProblem;
}

}  // namespace zarn::zarnfont
