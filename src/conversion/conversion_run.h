// The program's main flow: every icon of the current directory drawn, cut into the two icon
// tables, and the tables saved as the two font files.
#pragma once

#include <array>
#include <cstdint>

#include "conversion/icon_discovery.h"
#include "conversion/run_account.h"
#include "fileio/byte_file.h"
#include "fileio/dos_names.h"
#include "fontfile/icon_tables.h"
#include "screen/screen.h"

namespace zarn {

inline constexpr std::size_t kRowBlockBufferBytes = 22;  // 11 words: one 64 x 1 block
inline constexpr char kBigFontFileName[] = "ZarnBig.fnt";
inline constexpr char kSmallFontFileName[] = "ZarnSmal.fnt";

// The tables the run owns from its start to its end, created zero, in this order.
struct ConversionTables {
  BigIconTable bigIcons{};
  SmallIconTable smallIcons{};
  IconNameList iconNames{};
  std::array<std::uint8_t, kRowBlockBufferBytes> rowBlockBuffer{};
};

// Converts, saves and ends the run: every file closed, the display handed back. Notes each icon
// and the outcome in account. The names of the current directory's listing stay mapped in
// files.directory. A failure propagates as ZarnError.
void RunConversion(Screen& screen, OpenFileTable& files, RunAccount& account);

}  // namespace zarn
