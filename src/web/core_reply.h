// What the page's core hands back to web/core.js: the parts of the last call's answer, each a
// run of bytes the script copies out before its next call.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::web {

// Forgets the last answer.
void ClearReply();
// Adds a part; its number is its place among the parts added since the clear.
void AddReplyPart(std::string_view bytes);
void AddReplyPart(std::span<const std::uint8_t> bytes);
void AddReplyPart(std::vector<std::uint8_t>&& bytes);  // taken over, not copied

}  // namespace zarn::web
