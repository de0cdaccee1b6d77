// zarnfont show: the slots as pictures. At a terminal, braille with one dot a pixel, slots side
// by side; into a pipe, one text line a pixel row, for diff.
#pragma once

#include <string>
#include <vector>

#include "fontfile/font_file_reader.h"

namespace zarn::zarnfont {

inline constexpr char kLitChar = '#';
inline constexpr char kUnlitChar = '.';

// "<name> slot <k>: <w> x <h>" (or ": empty"), then every pixel row in full.
std::string SlotsAsText(const std::string& name, const FontFile& font);

// Each 2 x 4 pixels one braille character, as many slots a row as fit in columns.
std::string SlotsAsBraille(const std::string& name, const FontFile& font, int columns);

int RunShow(const std::vector<std::string>& files);

}  // namespace zarn::zarnfont
