// zarnfont extract: the big table's icons back as BMP files, ICON01.BMP to ICON12.BMP, which
// bmpzarn converts into the same fonts. They go to a directory of their own (by default a new
// one beside the font, named after it), never in with icons that a run there would convert too.
#pragma once

#include <optional>
#include <string>

namespace zarn::zarnfont {

int RunExtract(const std::string& fontFile, const std::optional<std::string>& intoDirectory,
               bool force);

}  // namespace zarn::zarnfont
