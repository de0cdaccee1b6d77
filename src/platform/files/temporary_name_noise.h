// The spelling of a save's temporary name, shared by every host; each host's
// stale_temporaries.cpp brings the noise.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace zarn::platform {

constexpr std::size_t kTemporarySuffixLength = 6;

// ".<target>." and one character of the suffix alphabet for each byte of noise.
std::string TemporaryNameFromNoise(std::string_view target,
                                   std::span<const unsigned char, kTemporarySuffixLength> noise);

}  // namespace zarn::platform
