#include "web/core_reply.h"

#include <emscripten/emscripten.h>

namespace zarn::web {

namespace {

std::vector<std::string> parts;

}  // namespace

void ClearReply() {
  parts.clear();
}

void AddReplyPart(std::string_view bytes) {
  parts.emplace_back(bytes);
}

void AddReplyPart(std::span<const std::uint8_t> bytes) {
  parts.emplace_back(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace zarn::web

extern "C" {

EMSCRIPTEN_KEEPALIVE int zarn_reply_parts() {
  return static_cast<int>(zarn::web::parts.size());
}

EMSCRIPTEN_KEEPALIVE const char* zarn_reply_part(int part) {
  return zarn::web::parts.at(static_cast<std::size_t>(part)).data();
}

EMSCRIPTEN_KEEPALIVE int zarn_reply_part_size(int part) {
  return static_cast<int>(zarn::web::parts.at(static_cast<std::size_t>(part)).size());
}

}  // extern "C"
