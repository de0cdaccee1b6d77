/*
 * Turns pictures into icon files: each picture is read and decoded, cut into the cells of the
 * sheet, and each cell is reduced to an icon and saved as a BMP. RunPrepare goes picture by
 * picture; a refused one changes the exit status but does not stop the others. The names of a
 * picture's icons are checked against the inputs, the names written so far and the disk before the
 * first is saved. PrepareFromArguments fills the PrepareRequest from the command line, with
 * ParseSheetGrid reading the grid.
 */
#include "zarnfont/prepare_command.h"

#include <cstdio>
#include <optional>
#include <set>
#include <utility>

#include "fileio/printable_text.h"
#include "picture/picture_decoder.h"
#include "platform/files/atomic_file.h"
#include "platform/files/host_paths.h"
#include "platform/files/read_only_file.h"
#include "zarnfont/font_input.h"
#include "zarnfont/icon_bmp.h"
#include "zarnfont/output_file.h"

namespace zarn::zarnfont {

namespace {

constexpr std::size_t kIconPixels = picture::kIconWidthPx * picture::kIconHeightPx;
// Keeps the cell numbers in file names to two digits, -01 to -99, so the names also sort in cell
// order as text.
constexpr std::uint32_t kMostSheetCells = 99;

// An icon still in memory, with the path it is to be saved at.
struct PreparedIcon {
  std::string path;
  picture::ReducedIcon icon;
};

// The picture's name without its folder and its extension.
std::string Stem(std::string_view path) {
  const std::string base(platform::NamePartOf(path));
  const std::size_t dot = base.find_last_of('.');
  // Only the last extension goes: "a.b.png" gives "a.b". A dot at the very front belongs to the
  // name, so ".png" stays whole instead of leaving an empty stem.
  return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

// cell counts from 0 and the name from 1: cell 0 of "cat.png" is "cat-01.bmp". Without a grid the
// name is "cat.bmp"; a grid of 1x1 that was given still gets its number.
std::string CellName(std::string_view path, const SheetGrid& sheet, std::uint32_t cell) {
  const std::string stem = Stem(path);
  if (!sheet.given) {
    return stem + ".bmp";
  }
  char number[8];
  std::snprintf(number, sizeof number, "-%02u", static_cast<unsigned>(cell + 1));
  return stem + number + ".bmp";
}

const char* FitName(picture::IconFit fit) {
  switch (fit) {
    case picture::IconFit::Scale: return "scale";
    case picture::IconFit::Pad: return "pad";
    case picture::IconFit::Crop: return "crop";
  }
  return "";
}

std::string SizeText(std::uint32_t width, std::uint32_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

// The picture's bytes, or nullopt after a complaint naming it.
std::optional<picture::DecodedPicture> ReadPicture(const std::string& path) {
  // The read is capped just past the limit, so a huge file is not taken into memory whole.
  const platform::FileHead head =
      platform::ReadFileHead(path, static_cast<std::size_t>(kLargestPictureFileBytes) + 1);
  switch (head.outcome) {
    case platform::FileHeadOutcome::Missing: Complain(path, "no such file"); return std::nullopt;
    case platform::FileHeadOutcome::NotRegular:
      Complain(path, "not a regular file");
      return std::nullopt;
    case platform::FileHeadOutcome::Refused:
      Complain(path, ErrorText(head.error));
      return std::nullopt;
    case platform::FileHeadOutcome::Read: break;
  }
  // Tested before decoding, so that the decoder does not get a file cut off at the cap.
  if (head.sizeBytes > kLargestPictureFileBytes) {
    Complain(path, "larger than the " + std::to_string(kLargestPictureFileBytes >> 20) +
                       " MiB a picture file may be");
    return std::nullopt;
  }
  picture::DecodedPicture decoded = picture::DecodePicture(head.bytes);
  if (!decoded.refusal.empty()) {
    Complain(path, decoded.refusal);
    return std::nullopt;
  }
  return decoded;
}

// Every cell of the picture as an icon, or nothing after a complaint.
std::optional<std::vector<PreparedIcon>> PrepareIcons(const std::string& path,
                                                      const picture::Picture& image,
                                                      const PrepareRequest& request) {
  const SheetGrid& sheet = request.sheet;
  // Cells must come out equal with nothing left over: 256 x 216 pixels in a 4 x 3 grid give cells
  // of 64 x 72, while a width of 250 leaves 2 and is refused. Neither count may be zero here;
  // ParseSheetGrid refuses zeros.
  if (image.widthPx % sheet.columns != 0 || image.heightPx % sheet.rows != 0) {
    Complain(path, SizeText(image.widthPx, image.heightPx) + " pixels do not divide into " +
                       std::to_string(sheet.columns) + " x " + std::to_string(sheet.rows) +
                       " equal cells");
    return std::nullopt;
  }
  const std::uint32_t cellWidth = image.widthPx / sheet.columns;
  const std::uint32_t cellHeight = image.heightPx / sheet.rows;
  // The cells are all of one size, so testing the one at the origin settles it for the whole sheet
  // before any is reduced.
  if (request.rule.fit == picture::IconFit::Pad &&
      !picture::FitsUnscaled(picture::PictureCell{0, 0, cellWidth, cellHeight})) {
    Complain(path, SizeText(cellWidth, cellHeight) +
                       " pixels do not fit in 64 x 72 unscaled (--fit scale or crop takes them)");
    return std::nullopt;
  }
  std::vector<PreparedIcon> icons;
  for (std::uint32_t row = 0; row < sheet.rows; ++row) {
    for (std::uint32_t column = 0; column < sheet.columns; ++column) {
      const picture::PictureCell cell{column * cellWidth, row * cellHeight, cellWidth, cellHeight};
      // icons.size() is still the index of the cell being made: row 2, column 1 of a 4 x 3 grid is
      // index 9 and gets the number 10. Going row by row is what makes the numbers run left to
      // right, then down.
      icons.push_back(PreparedIcon{
          platform::PathInside(request.intoDirectory,
                               CellName(path, sheet, static_cast<std::uint32_t>(icons.size()))),
          picture::ReduceToIcon(image, cell, request.rule)});
    }
  }
  return icons;
}

// Why the icon may not be written at path, or "" when it may.
std::string Obstacle(const std::string& path, const std::vector<platform::FileIdentity>& inputs,
                     const std::set<std::string>& written, bool force) {
  // Holds even with force: "cat.png" and "cat.gif" both want "cat.bmp", and the second would
  // otherwise replace the icon just made from the first.
  if (written.count(path) != 0) {
    return "written already by this run from another picture";
  }
  // Compared by file identity and not by the text of the path. This stands before the test of
  // force, so --force does not lift it.
  const std::optional<platform::FileIdentity> identity = platform::IdentityOf(path);
  if (identity) {
    for (const platform::FileIdentity& input : inputs) {
      if (input == *identity) {
        return "is one of the pictures read: never written over (--into DIR writes elsewhere)";
      }
    }
  }
  if (!force && platform::NameExists(path)) {
    return "exists already (--force replaces it)";
  }
  return "";
}

std::string LitShare(std::size_t litPixels) {
  // Half of the divisor is added to round to the nearest percent: 1000 lit of 4608 is 21.7 and
  // shows as 22, where plain division would give 21.
  return std::to_string(litPixels) + " of " + std::to_string(kIconPixels) + " pixels lit (" +
         std::to_string((litPixels * 100 + kIconPixels / 2) / kIconPixels) + "%)";
}

// Saves one icon; false after a complaint.
bool SaveIcon(const PreparedIcon& prepared, const PrepareRequest& request) {
  // IconBmp takes a font's slot, so the icon is dressed up as a slot of the expected kind and
  // size.
  const SlotBlock block{SlotKind::ExpectedBlock, picture::kIconWidthPx, picture::kIconHeightPx,
                        picture::kIconRowBytes, prepared.icon.rows};
  const auto bytes = IconBmp(block);
  const std::span<const std::uint8_t> parts[] = {bytes};
  try {
    if (request.force) {
      platform::ReplaceFileAtomically(prepared.path, parts);
    } else {
      // Also where another program makes the name after the check.
      platform::WriteNewFileAtomically(prepared.path, parts);
    }
  } catch (const ZarnError& error) {
    // Without force, a name that exists now was taken after Obstacle looked, and is reported as
    // such; otherwise the error's own text is shown.
    Complain(prepared.path, request.force || !platform::NameExists(prepared.path)
                                ? std::string(ErrorText(error.number))
                                : "exists already (--force replaces it)");
    return false;
  }
  return true;
}

}  // namespace

// The name prepare gives a picture when no sheet is asked for: "pics/cat.png" becomes "cat.bmp".
// It rests on a default SheetGrid having given unset.
std::string PreparedIconName(std::string_view picturePath) {
  return CellName(picturePath, SheetGrid{}, 0);
}

namespace {

// One or two digits after any white space, as "%2u" reads a number without a sign. Read by hand:
// the scanf family costs the page some 10 KB.
bool ReadGridNumber(const char*& at, unsigned& number) {
  while (*at != '\0' && std::string_view(" \t\n\v\f\r").find(*at) != std::string_view::npos) {
    ++at;
  }
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (!digit(*at)) {
    return false;
  }
  // A third digit is left unread: for "123x4" the number is 12, and the caller then finds '3'
  // where it wants the x and refuses the text.
  number = static_cast<unsigned>(*at++ - '0');
  if (digit(*at)) {
    number = 10 * number + static_cast<unsigned>(*at++ - '0');
  }
  return true;
}

}  // namespace

// COLUMNSxROWS, each one or two digits (white space before either, but no blank, no sign), up
// to the first zero byte.
bool ParseSheetGrid(const std::string& text, SheetGrid& grid) {
  const char* at = text.c_str();
  unsigned columns = 0;
  unsigned rows = 0;
  // The order of the tests matters: at steps over the x only once it has been seen there. The
  // product cannot overflow, as two digits each make at most 9801; 9x11 passes with 99 and 10x10
  // is refused.
  if (!ReadGridNumber(at, columns) || (*at != 'x' && *at != 'X') || !ReadGridNumber(++at, rows) ||
      *at != '\0' || text.find_first_of("+- ") != std::string::npos || columns == 0 || rows == 0 ||
      columns * rows > kMostSheetCells) {
    return false;
  }
  // Written only on success, so after a refusal the caller's grid is as it was.
  grid = SheetGrid{columns, rows, true};
  return true;
}

int RunPrepare(const PrepareRequest& request) {
  // Every input's identity first, so that no output lands on a picture read later in the run.
  std::vector<platform::FileIdentity> inputs;
  for (const std::string& path : request.pictures) {
    // A picture without an identity is passed over here and left for ReadPicture to deal with.
    if (const auto identity = platform::IdentityOf(path)) {
      inputs.push_back(*identity);
    }
  }
  // The --lit value the warning below suggests: the opposite of the one in use.
  const char* other = request.rule.lit == picture::LitPixels::Dark ? "light" : "dark";
  std::set<std::string> written;
  bool directoryReady = false;
  bool refused = false;
  for (const std::string& path : request.pictures) {
    const std::optional<picture::DecodedPicture> decoded = ReadPicture(path);
    if (!decoded) {
      refused = true;
      continue;
    }
    const auto icons = PrepareIcons(path, decoded->picture, request);
    if (!icons) {
      refused = true;
      continue;
    }
    // Every name is checked before the first is written, so a refusal leaves nothing behind.
    bool blocked = false;
    // Goes through all the names even after an obstacle, so the user sees each blocked one in a
    // single run.
    for (const PreparedIcon& prepared : *icons) {
      const std::string obstacle = Obstacle(prepared.path, inputs, written, request.force);
      if (!obstacle.empty()) {
        Complain(prepared.path, obstacle);
        blocked = true;
      }
    }
    if (blocked) {
      refused = true;
      continue;
    }
    // Made before the first icon is written, so a run that writes nothing leaves no directory.
    if (!directoryReady && !request.intoDirectory.empty()) {
      // Only nullopt ends the run. A name that is there already gives an optional holding false,
      // which counts as set and passes.
      if (!MakeOutputDirectory(request.intoDirectory)) {
        return kExitProblem;
      }
      directoryReady = true;
    }
    for (const PreparedIcon& prepared : *icons) {
      // A failed save gives up the picture's remaining cells; those saved before it stay, and the
      // next picture is still tried.
      if (!SaveIcon(prepared, request)) {
        refused = true;
        break;
      }
      // Noted only once the file is saved, for Obstacle to hold later pictures against.
      written.insert(prepared.path);
      if (!Say(PrintableText(prepared.path) + ": " + FitName(request.rule.fit) + ", " +
               LitShare(prepared.icon.litPixels) + "\n")) {
        return kExitProblem;
      }
      // Exactly half lit, 2304 of 4608, brings no warning; 2305 does. The warning leaves the exit
      // status alone.
      if (2 * prepared.icon.litPixels > kIconPixels) {
        Complain(prepared.path,
                 std::string("warning: more than half the icon is lit, so it will show inverted "
                             "(--lit ") +
                     other + " lights the other colour)");
      }
    }
  }
  return refused ? kExitProblem : kExitOk;
}

namespace {

// ReadPrepareArguments goes by position in these lists: index 1 here must stay "light", and kFits
// must keep the order of kFitChoices.
constexpr std::string_view kLitChoices[] = {"dark", "light"};
constexpr std::string_view kFitChoices[] = {"scale", "pad", "crop"};
constexpr picture::IconFit kFits[] = {picture::IconFit::Scale, picture::IconFit::Pad,
                                      picture::IconFit::Crop};

// The names must match those ReadPrepareArguments asks for. --force has an empty value word, as it
// is read with FlagGiven and not ValueOf.
constexpr OptionSyntax kPrepareOptions[] = {
    {"--into", "DIR", "the directory to write into, made if missing (default: .)"},
    {"--force", "", "replace existing icons"},
    {"--lit", "dark|light",
     "which pixels are lit: dark (the default: dark ink on a light ground) or light"},
    {"--fit", "scale|pad|crop",
     "scale to fit by area (the default), pad (centre, no larger than 64 x 72) or crop (centre, "
     "cut what is outside)"},
    {"--threshold", "0..100",
     "the luminance, in percent, below which a pixel is dark (default: 50)"},
    {"--sheet", "COLSxROWS", "cut each picture into a grid of equal cells, one icon each"},
};

constexpr char kPrepareFooter[] =
    "Writes NAME.bmp for each picture (NAME-01.bmp, NAME-02.bmp, .. for the cells of a sheet,\n"
    "left to right, top to bottom): 64 x 72, one bit a pixel, the form bmpzarn and check take\n"
    "with no warning. Reads PNG (any colour type and depth, interlaced, transparency), BMP (1,\n"
    "2, 4, 8, 16, 24 and 32 bits, RLE, top-down, bit fields, info headers of 12 to 124 bytes,\n"
    "JPEG or PNG within), GIF (its first frame), PNM (PBM, PGM, PPM, plain and raw) and JPEG,\n"
    "up to 8192 x 8192 pixels and 320 MiB a file. A pixel is dark below the threshold of its\n"
    "luminance (Rec. 709); a pixel less than half opaque is never lit.\n"
    "Never writes over a picture it reads, even with --force.";
constexpr char kPrepareStatuses[] =
    "Exit status: 0 when every picture gave its icons, 1 when any was refused, 2 for a bad\n"
    "command or option.";

// Returns the problem to show, or nullopt when all is well. An option that is not given leaves the
// request's default alone. After a problem the request is only partly filled and must not be run.
std::optional<std::string> ReadPrepareArguments(const ParsedArguments& arguments,
                                                PrepareRequest& request) {
  request.pictures = arguments.positionals;
  if (const auto into = ValueOf(arguments, "--into")) {
    request.intoDirectory = std::string(*into);
  }
  request.force = FlagGiven(arguments, "--force");
  std::size_t chosen = 0;
  if (const auto lit = ValueOf(arguments, "--lit")) {
    if (auto problem = ReadChoice("--lit", *lit, kLitChoices, chosen)) {
      return problem;
    }
    request.rule.lit = chosen == 1 ? picture::LitPixels::Light : picture::LitPixels::Dark;
  }
  if (const auto fit = ValueOf(arguments, "--fit")) {
    if (auto problem = ReadChoice("--fit", *fit, kFitChoices, chosen)) {
      return problem;
    }
    request.rule.fit = kFits[chosen];
  }
  if (const auto threshold = ValueOf(arguments, "--threshold")) {
    int percent = 0;
    if (auto problem = ReadNumber("--threshold", *threshold, 0, 100, percent)) {
      return problem;
    }
    // The bounds 0 to 100 given to ReadNumber rule out a negative number, so the cast keeps the
    // value.
    request.rule.thresholdPercent = static_cast<std::uint32_t>(percent);
  }
  const auto sheet = ValueOf(arguments, "--sheet");
  if (sheet && !ParseSheetGrid(std::string(*sheet), request.sheet)) {
    return "--sheet: --sheet takes COLSxROWS, such as 4x3, at most 99 cells";
  }
  return std::nullopt;
}

int PrepareFromArguments(const ParsedArguments& arguments) {
  PrepareRequest request;
  // Bad options end here, before any picture is opened.
  if (const auto problem = ReadPrepareArguments(arguments, request)) {
    return BadUsage(*problem, kPrepareCommand.name);
  }
  return RunPrepare(request);
}

}  // namespace

// leastPositionals asks for at least one picture: RunPrepare itself would take an empty list and
// report success.
const Command kPrepareCommand = {
    .name = "prepare",
    .summary = "Any picture as an icon bmpzarn takes",
    .positional = "PICTURE",
    .positionalHelp = "PNG, BMP, GIF, PNM or JPEG files",
    .leastPositionals = 1,
    .mostPositionals = kAnyCount,
    .options = kPrepareOptions,
    .footer = kPrepareFooter,
    .statuses = kPrepareStatuses,
    .run = PrepareFromArguments,
};

}  // namespace zarn::zarnfont
