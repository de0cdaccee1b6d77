/*
 * Builds a save's temporary name from noise bytes and recognises such names again. Both sides
 * share one alphabet and the same prefix, end and lengths, so a change to the form must reach
 * both.
 */
#include <algorithm>

#include "platform/files/stale_temporaries.h"
#include "platform/files/temporary_name_noise.h"

namespace zarn::platform {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

}  // namespace

std::string TemporaryNameFromNoise(std::string_view target,
                                   std::span<const unsigned char, kTemporarySuffixLength> noise) {
  std::string name = std::string(kTemporaryPrefix) + std::string(target) + "~";
  for (const unsigned char byte : noise) {
    // The remainder keeps the index within the 62 characters: byte 65 gives index 3, 'D'.
    name += kAlphabet[byte % kAlphabet.size()];
  }
  return name + std::string(kTemporaryEnd);
}

bool IsTemporaryNameFor(std::string_view name, std::string_view target) {
  // The length comes first, as the index below relies on it: "a.bmp" needs exactly 5 + 20 bytes.
  if (name.size() != target.size() + kTemporaryNameExtraBytes ||
      !name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporaryEnd) ||
      name.substr(kTemporaryPrefix.size(), target.size()) != target ||
      name[kTemporaryPrefix.size() + target.size()] != '~') {
    return false;
  }
  const std::string_view suffix =
      name.substr(kTemporaryPrefix.size() + target.size() + 1, kTemporarySuffixLength);
  return std::all_of(suffix.begin(), suffix.end(),
                     [](char c) { return kAlphabet.find(c) != std::string_view::npos; });
}

}  // namespace zarn::platform
