// Checks of option values that the command-line parser's own do not make, each a problem
// phrase ("" when the value is good) in the form the parser's validators take.
#pragma once

#include <string>

namespace zarn::zarnfont {

// The picture's name must end in ".png" in any letter case: any other is more likely a font
// file or an icon typed after --png.
std::string PictureNameProblem(std::string& name);

// Decimal digits only: "010" is ten, never octal, and "0x3" no number. Drops the leading zeros,
// so that the number the parser reads from what is left is the decimal one.
std::string DecimalProblem(std::string& text);

}  // namespace zarn::zarnfont
