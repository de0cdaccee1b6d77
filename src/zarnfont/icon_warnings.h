// What check warns of beyond the converter's verdict: the ways a file is taken without a sign of
// trouble, yet lands wrong in its slot (or is no picture at all).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "conversion/bitmap_bytes.h"

namespace zarn::zarnfont {

// The bytes the warnings look at: the file header, the info header's first 40 bytes, the
// palette.
inline constexpr std::size_t kIconHeadBytes = kPixelRowsOffset;

struct IconFacts {
  std::string hostName;
  std::span<const std::uint8_t> head;  // the file's first bytes, at most kIconHeadBytes
  std::uint64_t sizeBytes = 0;
  BitmapVerdict verdict;  // the converter's
};

std::vector<std::string> IconWarnings(const IconFacts& icon);

}  // namespace zarn::zarnfont
