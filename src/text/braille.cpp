/*
 * Turns a dot mask into UTF-8: 0x41 gives U+2841.
 */
#include "text/braille.h"

#include "text/utf8.h"

namespace zarn {

void AppendBraille(std::string& out, std::uint8_t dots) {
  AppendUtf8ThreeBytes(out, kBrailleFirst + dots);
}

}  // namespace zarn
