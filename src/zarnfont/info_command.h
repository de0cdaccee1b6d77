// zarnfont info: the header fields and what each slot holds.
#pragma once

#include <string>
#include <vector>

namespace zarn::zarnfont {

int RunInfo(const std::vector<std::string>& files);

}  // namespace zarn::zarnfont
