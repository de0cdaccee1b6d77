// What the page's core hands back to web/core.js: the parts of the last call's answer, each a
// run of bytes the script copies out before its next call.
#pragma once

#include <cstdint>
#include <new>
#include <span>
#include <string_view>
#include <vector>

#include "errors/error.h"

namespace zarn::web {

// What a call returns when it failed, its reply the reason alone.
inline constexpr int kFailed = -1;

// Forgets the last answer.
void ClearReply();
// Adds a part; its number is its place among the parts added since the clear.
void AddReplyPart(std::string_view bytes);
void AddReplyPart(std::span<const std::uint8_t> bytes);
void AddReplyPart(std::vector<std::uint8_t>&& bytes);  // taken over, not copied

// The reply is the reason alone. Returns kFailed.
int ReplyFailure(std::string_view reason);
int ReplyFailure(ErrorNumber number);

// call's own result, from a cleared reply; an error it raises, or an allocation that fails,
// ends it as a failure with the error's text.
template <typename Call>
int Answer(Call&& call) {
  ClearReply();
  try {
    return call();
  } catch (const ZarnError& error) {
    return ReplyFailure(error.number);
  } catch (const std::bad_alloc&) {
    return ReplyFailure(ErrorNumber::OutOfMemory);
  }
}

}  // namespace zarn::web
