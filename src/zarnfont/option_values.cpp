/*
 * Judges option values for the parser; DecimalProblem also rewrites its text in place.
 */
#include "zarnfont/option_values.h"

#include <algorithm>
#include <string_view>

#include "fileio/dos_text.h"

namespace zarn::zarnfont {

std::string PictureNameProblem(std::string& name) {
  constexpr std::string_view kExtension = ".png";
  // Strictly longer, so ".png" alone is refused while "a.PNG" passes.
  const bool png = name.size() > kExtension.size() &&
                   EqualIgnoringAsciiCase(
                       std::string_view(name).substr(name.size() - kExtension.size()), kExtension);
  return png ? std::string() : std::string("the picture's name must end in .png");
}

std::string DecimalProblem(std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
    return "a decimal number is expected";
  }
  // Keeps the last digit: "000" becomes "0", "010" becomes "10".
  text.erase(0, std::min(text.find_first_not_of('0'), text.size() - 1));
  return {};
}

}  // namespace zarn::zarnfont
