/*
 * Collects a reply as byte parts in one shared list, which the exported functions then expose by
 * index.
 */
#include "web/core_reply.h"

#include <emscripten/emscripten.h>

namespace zarn::web {

namespace {

std::vector<std::vector<std::uint8_t>> parts;

}  // namespace

void ClearReply() {
  parts.clear();
}

void AddReplyPart(std::string_view bytes) {
  parts.emplace_back(bytes.begin(), bytes.end());
}

void AddReplyPart(std::span<const std::uint8_t> bytes) {
  parts.emplace_back(bytes.begin(), bytes.end());
}

void AddReplyPart(std::vector<std::uint8_t>&& bytes) {
  parts.push_back(std::move(bytes));
}

int ReplyFailure(std::string_view reason) {
  // Parts added before the failure are dropped, leaving the reason alone; it must not view a
  // stored part, as clearing comes first.
  ClearReply();
  AddReplyPart(reason);
  return kFailed;
}

int ReplyFailure(ErrorNumber number) {
  return ReplyFailure(ErrorText(number));
}

}  // namespace zarn::web

extern "C" {

EMSCRIPTEN_KEEPALIVE int zarn_reply_parts() {
  return static_cast<int>(zarn::web::parts.size());
}

// The pointer reaches into the stored part and holds only until ClearReply.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* zarn_reply_part(int part) {
  return zarn::web::parts.at(static_cast<std::size_t>(part)).data();
}

EMSCRIPTEN_KEEPALIVE int zarn_reply_part_size(int part) {
  return static_cast<int>(zarn::web::parts.at(static_cast<std::size_t>(part)).size());
}

}  // extern "C"
