// zarnfont export --png: both tables in one labelled picture.
#pragma once

#include <string>
#include <vector>

namespace zarn::zarnfont {

int RunExport(const std::string& pngFile, const std::vector<std::string>& fontFiles, int scale,
              bool screenAspect);

}  // namespace zarn::zarnfont
