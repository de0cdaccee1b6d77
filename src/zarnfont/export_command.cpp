#include "zarnfont/export_command.h"

#include <memory>

#include "platform/files/host_paths.h"
#include "platform/files/read_only_file.h"
#include "zarnfont/font_input.h"
#include "zarnfont/output_file.h"
#include "zarnfont/png_file.h"

namespace zarn::zarnfont {

namespace {

// True, after a complaint, when the picture's name leads to one of the font files (under any
// name: a link, another spelling of the path): not even --force writes over an input.
bool IsOneOfTheInputs(const std::string& pngFile, const std::vector<std::string>& fontFiles) {
  const std::optional<platform::FileIdentity> picture = platform::IdentityOf(pngFile);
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

int RunExport(const std::string& pngFile, const std::vector<std::string>& fontFiles, int scale,
              bool screenAspect, bool force) {
  if (IsOneOfTheInputs(pngFile, fontFiles) || (!force && ComplainIfTaken(pngFile, pngFile))) {
    return kExitProblem;
  }
  std::vector<std::unique_ptr<FontFile>> fonts;
  std::vector<SheetTable> tables;
  for (const std::string& name : fontFiles) {
    fonts.push_back(LoadFontFile(name));
    if (!fonts.back()) {
      return kExitProblem;
    }
    tables.push_back(SheetTable{std::string(platform::NamePartOf(name)), fonts.back().get()});
  }
  const SheetScale sheetScale = screenAspect ? ScreenAspectScale(scale) : SheetScale{scale, scale};
  const std::vector<std::uint8_t> png = EncodePng(DrawSheet(tables, sheetScale));
  if (png.empty()) {
    Raise(ErrorNumber::OutOfMemory, CallSite::current());
  }
  const OutputFile picture[] = {{pngFile, pngFile, png}};
  return WriteOutputFiles(picture, force) ? kExitOk : kExitProblem;
}

}  // namespace zarn::zarnfont
