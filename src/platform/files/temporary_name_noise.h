// The spelling of a save's temporary name, shared by every host; each host's
// stale_temporaries.cpp brings the noise.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace zarn::platform {

constexpr std::size_t kTemporarySuffixLength = 6;

// ".bmpzarn~<target>~XXXXXX.tmp": the program's mark before and after, so that no other
// program's file (a hidden backup, a copy in flight) ever has this form.
constexpr std::string_view kTemporaryPrefix = ".bmpzarn~";
constexpr std::string_view kTemporaryEnd = ".tmp";
constexpr std::size_t kTemporaryNameExtraBytes =
    kTemporaryPrefix.size() + 1 + kTemporarySuffixLength + kTemporaryEnd.size();

// The name for target with one character of the suffix alphabet for each byte of noise.
std::string TemporaryNameFromNoise(std::string_view target,
                                   std::span<const unsigned char, kTemporarySuffixLength> noise);

}  // namespace zarn::platform
