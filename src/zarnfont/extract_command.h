// zarnfont extract: the big table's icons back as BMP files, ICON01.BMP to ICON12.BMP, which
// bmpzarn converts into the same fonts.
#pragma once

#include <string>

namespace zarn::zarnfont {

int RunExtract(const std::string& fontFile, const std::string& intoDirectory, bool force);

}  // namespace zarn::zarnfont
