#include "text/utf8.h"

namespace zarn {

namespace {

// The bytes of the character a lead byte starts, or 0 for one that starts none (C0 and C1 lead
// only overlong forms, F5 to FF only codes past U+10FFFF).
std::size_t LengthFromLead(std::uint8_t lead) {
  if (lead < 0x80) {
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    return 2;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    return 4;
  }
  return 0;
}

}  // namespace

Utf8Character DecodeUtf8(std::span<const std::uint8_t> bytes) {
  const std::size_t length = LengthFromLead(bytes[0]);
  if (length == 0) {
    return {};
  }
  if (length == 1) {
    return {Utf8Status::Character, 1, bytes[0]};
  }
  std::uint32_t code = bytes[0] & (0x7Fu >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if (k == bytes.size()) {
      return {Utf8Status::Incomplete, 0, 0};
    }
    if ((bytes[k] & 0xC0u) != 0x80u) {
      return {};
    }
    code = (code << 6) | (bytes[k] & 0x3Fu);
  }
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  if (overlong || surrogate || code > 0x10FFFF) {
    return {};
  }
  return {Utf8Status::Character, length, code};
}

std::array<char, 3> Utf8ThreeBytes(std::uint32_t codePoint) {
  return {static_cast<char>(0xE0 | (codePoint >> 12)),
          static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)),
          static_cast<char>(0x80 | (codePoint & 0x3F))};
}

void AppendUtf8ThreeBytes(std::string& out, std::uint32_t codePoint) {
  const std::array<char, 3> bytes = Utf8ThreeBytes(codePoint);
  out.append(bytes.data(), bytes.size());
}

}  // namespace zarn
