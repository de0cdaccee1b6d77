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
  std::string name = "." + std::string(target) + ".";
  for (const unsigned char byte : noise) {
    name += kAlphabet[byte % kAlphabet.size()];
  }
  return name;
}

bool IsTemporaryNameFor(std::string_view name, std::string_view target) {
  if (name.size() != target.size() + 2 + kTemporarySuffixLength || name[0] != '.' ||
      name.substr(1, target.size()) != target || name[target.size() + 1] != '.') {
    return false;
  }
  const std::string_view suffix = name.substr(target.size() + 2);
  return std::all_of(suffix.begin(), suffix.end(),
                     [](char c) { return kAlphabet.find(c) != std::string_view::npos; });
}

}  // namespace zarn::platform
