// zarnfont export --png: both tables in one labelled picture, written as a new file (or with
// force in the place of an existing one), never over one of the font files it reads.
#pragma once

#include <string>
#include <vector>

namespace zarn::zarnfont {

int RunExport(const std::string& pngFile, const std::vector<std::string>& fontFiles, int scale,
              bool screenAspect, bool force);

}  // namespace zarn::zarnfont
