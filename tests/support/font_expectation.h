// The two font files a run must write, worked out from the pictures alone, byte by byte, so
// that a test compares with what the program wrote and names the slot, row and byte that differ.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/bmp_builder.h"

namespace zarn::testing {

// Stand-ins for the font files of an earlier run: the right sizes, contents no run writes.
inline const std::vector<std::uint8_t> kEarlierBig(6967, 0x11);
inline const std::vector<std::uint8_t> kEarlierSmall(3511, 0x22);

// Slot i holds the picture of icon i; a refused icon in piped mode has an all-zero picture.
std::vector<std::uint8_t> ExpectedBigFont(const std::vector<IconPicture>& slots);
std::vector<std::uint8_t> ExpectedSmallFont(const std::vector<IconPicture>& slots);

// Empty when equal, else where the first difference lies.
std::string FontDifference(const std::vector<std::uint8_t>& actual,
                           const std::vector<std::uint8_t>& expected, std::size_t slotBytes);

// Names in dir that look like a save's temporary file (".Zarn<name>.<suffix>"): none may be left.
std::vector<std::string> TemporaryFilesIn(const std::filesystem::path& dir);

}  // namespace zarn::testing
