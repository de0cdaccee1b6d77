// zarnfont prepare: any picture (or each cell of a sheet) as an icon bmpzarn takes with no
// warning.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "picture/icon_reduction.h"
#include "zarnfont/command_line.h"

namespace zarn::zarnfont {

// A picture file is read up to this size: a 32-bit BMP of the largest picture taken fits.
inline constexpr std::uint64_t kLargestPictureFileBytes = std::uint64_t{320} << 20;

struct SheetGrid {
  std::uint32_t columns = 1;
  std::uint32_t rows = 1;
  bool given = false;  // --sheet: the outputs are numbered even for a 1 x 1 grid
};

struct PrepareRequest {
  std::vector<std::string> pictures;
  std::string intoDirectory = ".";
  bool force = false;
  picture::ReductionRule rule;
  SheetGrid sheet;
};

// "4x3" as a grid; false when it is not two numbers from 1 to 99 around an x.
bool ParseSheetGrid(const std::string& text, SheetGrid& grid);

// The name prepare gives the icon of a picture (without --sheet): the picture's name, without
// its folder, with its extension replaced by .bmp.
std::string PreparedIconName(std::string_view picturePath);

int RunPrepare(const PrepareRequest& request);

extern const Command kPrepareCommand;

}  // namespace zarn::zarnfont
