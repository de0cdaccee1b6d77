#include "fileio/printable_text.h"

#include <cstdint>
#include <span>

#include "text/utf8.h"

namespace zarn {

namespace {

// The length of the well-formed UTF-8 character at the start of bytes, or 0. A C1 control is
// well-formed but would reach the terminal as a control: it is not taken.
std::size_t Utf8SequenceLength(std::string_view bytes) {
  const Utf8Character character =
      DecodeUtf8(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  const bool c1Control = character.codePoint >= 0x80 && character.codePoint <= 0x9F;
  if (character.status != Utf8Status::Character || c1Control) {
    return 0;
  }
  return character.length;
}

}  // namespace

std::string PrintableText(std::string_view bytes) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    const auto byte = static_cast<std::uint8_t>(bytes[0]);
    std::size_t taken = 1;
    if (byte >= 0x20 && byte < 0x7F) {
      text += static_cast<char>(byte);
    } else if (const std::size_t length = byte >= 0x80 ? Utf8SequenceLength(bytes) : 0;
               length > 0) {
      text.append(bytes.substr(0, length));
      taken = length;
    } else {
      text += "\\x";
      text += kHex[byte >> 4];
      text += kHex[byte & 0x0F];
    }
    bytes.remove_prefix(taken);
  }
  return text;
}

}  // namespace zarn
