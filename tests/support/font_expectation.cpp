/*
 * Builds the font files the tests expect, straight from the source pictures, and describes where a
 * real result departs from them. Each file is a 7-byte header and 12 slots of equal size, each
 * slot a 4-byte block header followed by rows of 8 bytes. The big font takes all 72 rows of a
 * picture, the small one every second row. A separate helper lists leftover temporary files in a
 * directory.
 */
#include "support/font_expectation.h"

#include <algorithm>
#include <sstream>

namespace zarn::testing {

namespace {

constexpr std::size_t kSlots = 12;
constexpr std::size_t kHeaderBytes = 7;
// 4 + 72 * 8 = 580, and below 4 + 36 * 8 = 292. Twelve of each give the 6960 and 3504 in the file
// headers.
constexpr std::size_t kBigSlotBytes = 580;
constexpr std::size_t kSmallSlotBytes = 292;

// The last row read is firstRow + rowStep * (rows - 1), which must stay below 72: the small font's
// is 1 + 2 * 35 = 71.
void AppendRows(std::vector<std::uint8_t>& out, const IconPicture& picture, int firstRow,
                int rowStep, int rows) {
  for (int r = 0; r < rows; ++r) {
    const auto& row = picture[static_cast<std::size_t>(firstRow + rowStep * r)];
    out.insert(out.end(), row.begin(), row.end());
  }
}

}  // namespace

// Header: marker FD, segment 2000h, offset 0, length 6960 (1B30h).
std::vector<std::uint8_t> ExpectedBigFont(const std::vector<IconPicture>& slots) {
  std::vector<std::uint8_t> out = {0xFD, 0x00, 0x20, 0x00, 0x00, 0x30, 0x1B};
  for (const IconPicture& picture : slots) {
    out.insert(out.end(), {0x40, 0x00, 0x48, 0x00});
    AppendRows(out, picture, 0, 1, 72);
  }
  // Slots without a picture are zeros, block header included. More than 12 pictures would be cut
  // off here.
  out.resize(kHeaderBytes + kSlots * kBigSlotBytes, 0);
  return out;
}

// Header: marker FD, segment 21B3h (just after the big table), offset 0, length 3504 (0DB0h).
// Row r of a small block is row 2r + 1 of the picture.
std::vector<std::uint8_t> ExpectedSmallFont(const std::vector<IconPicture>& slots) {
  std::vector<std::uint8_t> out = {0xFD, 0xB3, 0x21, 0x00, 0x00, 0xB0, 0x0D};
  for (const IconPicture& picture : slots) {
    out.insert(out.end(), {0x40, 0x00, 0x24, 0x00});
    AppendRows(out, picture, 1, 2, 36);
  }
  out.resize(kHeaderBytes + kSlots * kSmallSlotBytes, 0);
  return out;
}

// Returns an empty text when both are equal, otherwise the first differing byte alone. A
// difference in size is reported only if the shared part matches.
std::string FontDifference(const std::vector<std::uint8_t>& actual,
                           const std::vector<std::uint8_t>& expected, std::size_t slotBytes) {
  std::ostringstream where;
  for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
    if (actual[i] == expected[i]) {
      continue;
    }
    where << "byte " << i;
    if (i < kHeaderBytes) {
      where << " (header)";
    } else {
      // With 580-byte slots, byte 595 is 588 past the header: slot 1, 8 bytes in, so row 0, byte
      // 4.
      const std::size_t inSlot = (i - kHeaderBytes) % slotBytes;
      where << " (slot " << (i - kHeaderBytes) / slotBytes;
      if (inSlot < 4) {
        where << ", block header";
      } else {
        where << ", row " << (inSlot - 4) / 8 << ", byte " << (inSlot - 4) % 8;
      }
      where << ")";
    }
    where << ": " << int{actual[i]} << " instead of " << int{expected[i]};
    return where.str();
  }
  if (actual.size() != expected.size()) {
    where << "size " << actual.size() << " instead of " << expected.size();
  }
  return where.str();
}

std::vector<std::string> TemporaryFilesIn(const std::filesystem::path& dir) {
  std::vector<std::string> found;
  // Looks at this directory alone, not below it, and yields names in no fixed order.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    // The save's own form, and the form it had before, so that neither is ever left over.
    if (name.rfind(".bmpzarn~", 0) == 0 || name.rfind(".Zarn", 0) == 0) {
      found.push_back(name);
    }
  }
  return found;
}

}  // namespace zarn::testing
