/*
 * Writes the icons of a big font file back as BMP files and notes where converting them again
 * would give different fonts. RunExtract loads the fonts, picks the slots that hold icons, has
 * EnterDestination make and enter the directory, checks the names and saves the files;
 * RoundTripNotes then compares the tables in memory. EnterDestination changes the current
 * directory, so the fonts must be loaded before it, and the icon files are named relative to it
 * afterwards.
 */
#include "zarnfont/extract_command.h"

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "conversion/icon_discovery.h"
#include "fileio/printable_text.h"
#include "platform/files/directory.h"
#include "platform/files/host_paths.h"
#include "platform/files/read_only_file.h"
#include "zarnfont/font_input.h"
#include "zarnfont/icon_bmp.h"
#include "zarnfont/output_file.h"

namespace zarn::zarnfont {

namespace {

// slot counts from 0, so 0 gives ICON01.BMP and 11 gives ICON12.BMP. The leading zero keeps the
// names in slot order when sorted, ICON02 before ICON10.
std::string IconFileName(std::size_t slot) {
  char name[16];
  std::snprintf(name, sizeof name, "ICON%02zu.BMP", slot + 1);
  return name;
}

// The default destination: a new directory beside the font, named after it.
std::string DefaultDestination(const std::string& fontFile) {
  std::string stem(platform::NamePartOf(fontFile));
  const std::size_t dot = stem.rfind('.');
  // Only the last extension goes: ZarnBig.fnt gives ZarnBig-icons and a.b.fnt gives a.b-icons. A
  // dot at the very start is kept, as cutting there would leave no name.
  if (dot != std::string::npos && dot > 0) {
    stem.resize(dot);
  }
  return platform::PathBeside(fontFile, stem + "-icons");
}

// segment is the value expected for this table, to be shown beside the one found. The name is
// added outside the buffer, so a long path cannot cut the text short.
std::string HeaderNote(const std::string& name, const FontFile& font, std::uint16_t segment) {
  char text[160];
  std::snprintf(text, sizeof text,
                "'s header (segment %04X, offset %04X) is not the one bmpzarn writes (segment "
                "%04X, offset 0000): the rebuilt file would differ there",
                font.segment, font.offset, segment);
  return name + text;
}

// Where bmpzarn over the extracted files would not give back the same two fonts. The names come
// as they are shown.
std::vector<std::string> RoundTripNotes(const std::string& fontFile, const FontFile& big,
                                        const FontFile* small, const std::string& smallName) {
  std::vector<std::string> notes;
  if (big.segment != kBigTableSegment || big.offset != 0) {
    notes.push_back(HeaderNote(fontFile, big, kBigTableSegment));
  }
  // Set by a slot that yields no icon and cleared by the note, so each run of such slots gives one
  // note. For icon, empty, empty, icon, icon only slot 4 is noted; empty slots at the end give
  // none.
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
  // The notes on the big table are kept even when there is no small one to compare.
  if (small == nullptr) {
    notes.push_back("no small table to compare (" + smallName + "): the round trip is unchecked");
    return notes;
  }
  if (small->segment != kSmallTableSegment || small->offset != 0) {
    notes.push_back(HeaderNote(smallName, *small, kSmallTableSegment));
  }
  // One index walks both tables, so the small one must have at least as many slots as the big one.
  for (std::size_t k = 0; k < big.slots.size(); ++k) {
    if (!SmallSlotIsOddRowsOf(big.slots[k], small->slots[k])) {
      notes.push_back("slot " + std::to_string(k + 1) + " of " + smallName +
                      " is not the odd rows of the big icon: bmpzarn would write a different " +
                      smallName);
    }
  }
  return notes;
}

// Makes destination the current directory: a new one is made; one that is there already only
// where a bmpzarn run in it would not convert the extracted icons together with other ones,
// unless force.
bool EnterDestination(const std::string& destination, const std::string& fontFile, bool force) {
  // Taken before the directory changes, since a relative fontFile would lead elsewhere afterwards.
  const std::optional<platform::FileIdentity> fontDirectory =
      platform::IdentityOf(platform::ParentDirectoryOf(fontFile));
  const std::optional<bool> made = MakeOutputDirectory(destination);
  // There are three outcomes: no value when it failed, true for a new directory, false for one
  // that was there already.
  if (!made) {
    return false;
  }
  if (const std::optional<ErrorNumber> error = platform::ChangeCurrentDirectory(destination)) {
    Complain(destination, ErrorText(*error));
    return false;
  }
  // A directory just made holds no other icons, so the checks below concern only an existing one,
  // and force skips them.
  if (*made || force) {
    return true;
  }
  constexpr char kWayOut[] = " (--into a new directory, or --force)";
  // By now "." is the destination. Comparing identities finds the font's directory under another
  // spelling or through a link; an unknown identity skips this check.
  if (fontDirectory && platform::IdentityOf(".") == fontDirectory) {
    Complain(destination, std::string("is the font file's own directory: a bmpzarn run there "
                                      "would convert the extracted icons with the others") +
                              kWayOut);
    return false;
  }
  // The icons as bmpzarn's own search would find them there.
  const auto names = std::make_unique<IconNameList>();
  DosDirectory directory;
  std::int16_t icons = 0;
  try {
    // Searching can raise an error. It is caught here so that the complaint names the destination
    // and the command ends as an ordinary failure.
    icons = CollectIconNames(*names, directory);
  } catch (const ZarnError& error) {
    Complain(destination, ErrorText(error.number));
    return false;
  }
  if (icons > 0) {
    Complain(destination, "holds " + std::to_string(icons) + (icons == 1 ? " icon" : " icons") +
                              " already: a bmpzarn run there would convert the extracted ones "
                              "with them" +
                              kWayOut);
    return false;
  }
  return true;
}

}  // namespace

int RunExtract(const ExtractRequest& request) {
  const std::string& fontFile = request.fontFile;
  const std::optional<std::string>& intoDirectory = request.intoDirectory;
  const bool force = request.force;
  // Read in full before the current directory changes, as fontFile may be a relative path.
  const std::unique_ptr<FontFile> big = LoadFontFile(fontFile);
  if (!big) {
    return kExitProblem;
  }
  if (big->table != FontTableKind::Big) {
    Complain(fontFile, "holds the small table; extract takes the big one (ZarnBig.fnt)");
    return kExitProblem;
  }
  const std::string smallName = platform::PathBeside(fontFile, "ZarnSmal.fnt");
  std::unique_ptr<FontFile> small;
  // The small table is optional and serves only the comparison. If it is missing, does not load or
  // turns out to be another big table, small stays null and the extraction goes on.
  if (platform::NameExists(smallName)) {
    small = LoadFontFile(smallName);
    if (small && small->table != FontTableKind::Small) {
      small.reset();
    }
  }

  // The original slot numbers are kept, so icons in slots 1 and 3 become ICON01.BMP and ICON03.BMP
  // with no ICON02.BMP.
  std::vector<std::size_t> slots;
  for (std::size_t k = 0; k < big->slots.size(); ++k) {
    if (big->slots[k].kind == SlotKind::ExpectedBlock) {
      slots.push_back(k);
    }
  }
  std::string out;
  // Decided before EnterDestination, so a font with nothing to extract leaves no new directory.
  if (slots.empty()) {
    out += PrintableText(fontFile) + ": every slot is empty, nothing to extract\n";
  } else {
    const std::string destination = intoDirectory ? *intoDirectory : DefaultDestination(fontFile);
    if (!EnterDestination(destination, fontFile, force)) {
      return kExitProblem;
    }
    // Every name is checked before the first is written, so a refusal leaves nothing behind.
    bool clash = false;
    // The loop does not stop at the first name that is taken, so each of them gets its own
    // complaint in one run.
    for (const std::size_t k : slots) {
      if (!force &&
          ComplainIfTaken(IconFileName(k), platform::PathInside(destination, IconFileName(k)))) {
        clash = true;
      }
    }
    if (clash) {
      return kExitProblem;
    }
    // All of them saved as one: written, then flushed together, then renamed in slot order.
    std::vector<std::array<std::uint8_t, kIconBmpBytes>> bytes;
    std::vector<OutputFile> files;
    // Room for every icon is set aside first, so the arrays do not move as the loop adds more and
    // anything files holds on bytes.back() stays valid.
    bytes.reserve(slots.size());
    for (const std::size_t k : slots) {
      bytes.push_back(IconBmp(big->slots[k]));
      // The bare file name is enough for writing, as the destination is now the current directory;
      // the longer path is the one shown to the user.
      files.push_back(
          {IconFileName(k), platform::PathInside(destination, IconFileName(k)), bytes.back()});
    }
    if (!WriteOutputFiles(files, force)) {
      return kExitProblem;
    }
    // Reached only after all the files were saved, so no slot is reported for a failed write.
    // slots and files run in step, one entry for each icon.
    for (std::size_t i = 0; i < slots.size(); ++i) {
      out +=
          "slot " + std::to_string(slots[i] + 1) + ": " + PrintableText(files[i].shownName) + "\n";
    }
  }
  // Notes do not change the exit status. They are made for a font without icons too, and the names
  // are made printable here because RoundTripNotes uses them as they come.
  for (const std::string& note :
       RoundTripNotes(PrintableText(fontFile), *big, small.get(), PrintableText(smallName))) {
    out += "note: " + note + "\n";
  }
  return Say(out) ? kExitOk : kExitProblem;
}

namespace {

constexpr OptionSyntax kExtractOptions[] = {
    {"--into", "DIR",
     "the directory to write into, made if missing (default: FILE's name with -icons, beside it)"},
    {"--force", "", "replace existing files, and write into any directory"},
};

// No option needs a check of its value here, so there is no path to BadUsage; a bad directory
// shows up only in RunExtract.
int ExtractFromArguments(const ParsedArguments& arguments) {
  ExtractRequest request;
  if (!arguments.positionals.empty()) {
    request.fontFile = arguments.positionals.front();
  }
  if (const auto into = ValueOf(arguments, "--into")) {
    // Left unset without --into, which makes RunExtract work out the default from the font's name.
    request.intoDirectory = std::string(*into);
  }
  request.force = FlagGiven(arguments, "--force");
  return RunExtract(request);
}

}  // namespace

// At most one FILE is taken, by the default limit, and the help ends with the common exit
// statuses.
const Command kExtractCommand = {
    .name = "extract",
    .summary = "The big icons back as ICON01.BMP .. ICON12.BMP",
    .positional = "FILE",
    .positionalHelp = "the big font file (default: ZarnBig.fnt)",
    .options = kExtractOptions,
    .footer =
        "The icons go into a directory of their own: never FILE's directory or one that holds "
        ".bmp\nfiles, where bmpzarn would convert them together with the others, unless --force.",
    .run = ExtractFromArguments,
};

}  // namespace zarn::zarnfont
