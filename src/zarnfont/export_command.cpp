#include "zarnfont/export_command.h"

#include <memory>

#include "platform/files/atomic_file.h"
#include "zarnfont/font_input.h"
#include "zarnfont/png_file.h"

namespace zarn::zarnfont {

int RunExport(const std::string& pngFile, const std::vector<std::string>& fontFiles, int scale,
              bool screenAspect) {
  std::vector<std::unique_ptr<FontFile>> fonts;
  std::vector<SheetTable> tables;
  for (const std::string& name : fontFiles) {
    fonts.push_back(LoadFontFile(name));
    if (!fonts.back()) {
      return kExitProblem;
    }
    const std::size_t slash = name.find_last_of('/');
    tables.push_back(
        SheetTable{slash == std::string::npos ? name : name.substr(slash + 1), fonts.back().get()});
  }
  const SheetScale sheetScale = screenAspect ? ScreenAspectScale(scale) : SheetScale{scale, scale};
  const std::vector<std::uint8_t> png = EncodePng(DrawSheet(tables, sheetScale));
  if (png.empty()) {
    Raise(ErrorNumber::OutOfMemory, CallSite::current());
  }
  const std::span<const std::uint8_t> parts[] = {png};
  try {
    platform::ReplaceFileAtomically(pngFile, parts);
  } catch (const ZarnError& error) {
    Complain(pngFile, ErrorText(error.number));
    return kExitProblem;
  }
  return kExitOk;
}

}  // namespace zarn::zarnfont
