// The few text rules DOS names follow: at most 8 characters and a 3-character extension, ASCII
// letters fold to upper case and nothing else does, trailing blanks are padding.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace zarn {

inline constexpr std::size_t kMaxNameChars = 8;
inline constexpr std::size_t kMaxExtensionChars = 3;

constexpr char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string UpperCase(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(), AsciiUpper);
  return upper;
}

inline bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

constexpr std::string_view WithoutTrailingBlanks(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

}  // namespace zarn
