// zarnfont info: the header fields and what each slot holds.
#pragma once

#include <string>
#include <vector>

#include "fontfile/font_file_reader.h"

namespace zarn::zarnfont {

// The report of one font file; big, when given, is the big table to compare a small one with.
std::string DescribeFontFile(const std::string& name, const FontFile& font, const FontFile* big);

int RunInfo(const std::vector<std::string>& files);

}  // namespace zarn::zarnfont
