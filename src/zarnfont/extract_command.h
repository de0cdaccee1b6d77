// zarnfont extract: the big table's icons back as BMP files, ICON01.BMP to ICON12.BMP, which
// bmpzarn converts into the same fonts. They go to a directory of their own (by default a new
// one beside the font, named after it), never in with icons that a run there would convert too.
#pragma once

#include <optional>
#include <string>

#include "zarnfont/command_line.h"

namespace zarn::zarnfont {

struct ExtractRequest {
  std::string fontFile = "ZarnBig.fnt";
  std::optional<std::string> intoDirectory;  // by default FILE's name with -icons, beside it
  bool force = false;                        // replace existing files, and write into any directory
};

int RunExtract(const ExtractRequest& request);

extern const Command kExtractCommand;

}  // namespace zarn::zarnfont
