// zarnfont info: the header fields and what each slot holds.
#pragma once

#include <string>
#include <vector>

#include "zarnfont/command_line.h"

namespace zarn::zarnfont {

int RunInfo(const std::vector<std::string>& files);

extern const Command kInfoCommand;

}  // namespace zarn::zarnfont
