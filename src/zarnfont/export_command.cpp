/*
 * Draws the tables of one or more font files as a single sheet and saves it as a PNG.
 * ExportFromArguments has ReadExportArguments check the options and fill an ExportRequest, and
 * RunExport works from that struct alone. RunExport looks at the destination before it loads a
 * font, and every font must load before the sheet is drawn, so a failure up to there writes
 * nothing.
 */
#include "zarnfont/export_command.h"

#include <memory>
#include <string_view>

#include "fileio/dos_text.h"
#include "platform/files/host_paths.h"
#include "platform/files/read_only_file.h"
#include "zarnfont/font_input.h"
#include "zarnfont/output_file.h"
#include "zarnfont/png_file.h"

namespace zarn::zarnfont {

namespace {

// The picture's name must end in ".png" in any letter case: any other is more likely a font
// file or an icon typed after --png.
bool IsPictureName(std::string_view name) {
  // The name must be longer than the extension, so ".png" alone is refused while "A.PNG" passes.
  // The size test also keeps the subtraction below from wrapping around.
  constexpr std::string_view kExtension = ".png";
  return name.size() > kExtension.size() &&
         EqualIgnoringAsciiCase(name.substr(name.size() - kExtension.size()), kExtension);
}

// True, after a complaint, when the picture's name leads to one of the font files (under any
// name: a link, another spelling of the path): not even --force writes over an input.
bool IsOneOfTheInputs(const std::string& pngFile, const std::vector<std::string>& fontFiles) {
  const std::optional<platform::FileIdentity> picture = platform::IdentityOf(pngFile);
  // A picture with no identity cannot be one of the inputs. The early return matters: two empty
  // optionals compare equal, so a font file without an identity would otherwise count as a match.
  if (!picture) {
    return false;
  }
  for (const std::string& name : fontFiles) {
    if (platform::IdentityOf(name) == picture) {
      Complain(pngFile, "is one of the font files export reads; it is never written over");
      return true;
    }
  }
  return false;
}

}  // namespace

int RunExport(const ExportRequest& request) {
  const std::string& pngFile = request.pngFile;
  const std::vector<std::string>& fontFiles = request.fontFiles;
  const bool force = request.force;
  // The look at the inputs comes first and ignores force, which lifts only the check for a name
  // already taken.
  if (IsOneOfTheInputs(pngFile, fontFiles) || (!force && ComplainIfTaken(pngFile, pngFile))) {
    return kExitProblem;
  }
  // Each font has its own allocation because tables keeps plain pointers to them, and those must
  // survive the growth of this vector.
  std::vector<std::unique_ptr<FontFile>> fonts;
  std::vector<SheetTable> tables;
  for (const std::string& name : fontFiles) {
    fonts.push_back(LoadFontFile(name));
    if (!fonts.back()) {
      return kExitProblem;
    }
    // The label is the file name without its directories.
    tables.push_back(SheetTable{std::string(platform::NamePartOf(name)), fonts.back().get()});
  }
  const SheetScale sheetScale = request.screenAspect ? ScreenAspectScale(request.scale)
                                                     : SheetScale{request.scale, request.scale};
  const std::vector<std::uint8_t> png = EncodePng(DrawSheet(tables, sheetScale));
  // A PNG has at least its signature, so an empty result can only mean that encoding failed; it is
  // raised as a lack of memory.
  if (png.empty()) {
    Raise(ErrorNumber::OutOfMemory, CallSite::current());
  }
  const OutputFile picture[] = {{pngFile, pngFile, png}};
  return WriteOutputFiles(picture, force) ? kExitOk : kExitProblem;
}

namespace {

// The "1..8" in the option's help is separate text and must change together with this.
constexpr int kMostScale = 8;
// The order matters: ReadExportArguments takes index 1 to mean "screen".
constexpr std::string_view kAspects[] = {"square", "screen"};

constexpr OptionSyntax kExportOptions[] = {
    {"--png", "NAME.png", "the picture to write, a new file named *.png (required)"},
    {"--force", "", "replace an existing picture (never one of the font files)"},
    {"--scale", "1..8", "picture pixels an icon pixel (default: 3)"},
    {"--aspect", "square|screen",
     "square pixels, or the tall pixels of the 640 x 200 screen on a 4:3 display"},
};

// Stops at the first problem, with request perhaps half filled. Options that were not given leave
// the struct's defaults, such as a scale of 3.
std::optional<std::string> ReadExportArguments(const ParsedArguments& arguments,
                                               ExportRequest& request) {
  const auto png = ValueOf(arguments, "--png");
  // The parser knows no required options, so --png is demanded here.
  if (!png) {
    return "--png is required";
  }
  request.pngFile = std::string(*png);
  if (!IsPictureName(request.pngFile)) {
    return "--png: the picture's name must end in .png";
  }
  if (!arguments.positionals.empty()) {
    request.fontFiles = arguments.positionals;
  }
  if (const auto scale = ValueOf(arguments, "--scale")) {
    if (auto problem = ReadNumber("--scale", *scale, 1, kMostScale, request.scale)) {
      return problem;
    }
  }
  if (const auto aspect = ValueOf(arguments, "--aspect")) {
    std::size_t chosen = 0;
    if (auto problem = ReadChoice("--aspect", *aspect, kAspects, chosen)) {
      return problem;
    }
    request.screenAspect = chosen == 1;
  }
  request.force = FlagGiven(arguments, "--force");
  return std::nullopt;
}

int ExportFromArguments(const ParsedArguments& arguments) {
  ExportRequest request;
  if (const auto problem = ReadExportArguments(arguments, request)) {
    // Ends with status 2 before any file is looked at. kExportCommand is defined further down and
    // is known here through the header's declaration.
    return BadUsage(*problem, kExportCommand.name);
  }
  return RunExport(request);
}

}  // namespace

// With no FILE the request keeps its default font files; any number may be given, and each becomes
// one table in the sheet.
const Command kExportCommand = {
    .name = "export",
    .summary = "A labelled PNG picture of both tables",
    .positional = "FILE",
    .positionalHelp = "font files (default: ZarnBig.fnt ZarnSmal.fnt)",
    .mostPositionals = kAnyCount,
    .options = kExportOptions,
    .run = ExportFromArguments,
};

}  // namespace zarn::zarnfont
