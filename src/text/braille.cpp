#include "text/braille.h"

namespace zarn {

void AppendBraille(std::string& out, std::uint8_t dots) {
  const std::uint32_t code = 0x2800u + dots;
  out += static_cast<char>(0xE0 | (code >> 12));
  out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (code & 0x3F));
}

}  // namespace zarn
