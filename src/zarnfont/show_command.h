// zarnfont show: the slots as pictures. At a terminal, braille with one dot a pixel, slots side
// by side; into a pipe, one text line a pixel row, for diff.
#pragma once

#include <string>
#include <vector>

#include "zarnfont/command_line.h"

namespace zarn::zarnfont {

inline constexpr char kLitChar = '#';
inline constexpr char kUnlitChar = '.';

int RunShow(const std::vector<std::string>& files);

extern const Command kShowCommand;

}  // namespace zarn::zarnfont
