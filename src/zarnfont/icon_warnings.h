// What check warns of beyond the converter's verdict: the ways a file is taken without a sign of
// trouble, yet lands wrong in its slot (or is no picture at all), and the ways a set of icons
// gives a font the user did not mean.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/bitmap_bytes.h"
#include "zarnfont/landed_icon.h"

namespace zarn::zarnfont {

// The bytes check reads of each file: its headers and, for any icon-sized picture, every pixel
// row. A larger file is judged on its headers alone.
inline constexpr std::size_t kIconReadLimitBytes = std::size_t{1} << 20;

struct IconFacts {
  std::string hostName;
  std::span<const std::uint8_t> head;  // the file's first bytes, at most kIconReadLimitBytes
  std::uint64_t sizeBytes = 0;
  BitmapVerdict verdict;                    // the converter's
  const SlotPixels* pixels = nullptr;       // what lands in its slot, when known
  std::string_view checkedDirectory = ".";  // as the user named it: where the advice's paths start
};

std::vector<std::string> IconWarnings(const IconFacts& icon);

// One icon of the run, in slot order.
struct SlotFacts {
  std::string_view dosName;
  std::string_view hostName;
  const SlotPixels* pixels = nullptr;  // converted and reached, when known
};

// Warnings on the icons taken together: extract's output among other icons, names whose
// numbers sort as text, two slots with the same picture.
std::vector<std::string> IconSetWarnings(std::span<const SlotFacts> slots);

}  // namespace zarn::zarnfont
