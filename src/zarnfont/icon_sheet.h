// One picture of the icon tables: a row of twelve slots for each table, each slot labelled with
// its number in the program's own 8 x 8 glyphs, drawn as grey levels at a whole-number scale.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fontfile/font_file_reader.h"

namespace zarn::zarnfont {

inline constexpr std::uint8_t kSheetBackground = 64;
inline constexpr std::uint8_t kSheetUnlit = 0;  // the screen's black
inline constexpr std::uint8_t kSheetLit = 255;  // and its white
inline constexpr std::uint8_t kSheetText = 200;
inline constexpr std::uint8_t kSheetEmptySlot = 40;  // an all-zero slot, unlike a blank icon

struct SheetScale {
  int xPx = 3;  // picture pixels per icon pixel, across
  int yPx = 3;  // and down
};

// The 640 x 200 screen on a 4:3 display: a pixel 12/5 as tall as it is wide.
SheetScale ScreenAspectScale(int scale);

struct Sheet {
  int widthPx = 0;
  int heightPx = 0;
  std::vector<std::uint8_t> gray;  // rows top first
};

struct SheetTable {
  std::string title;
  const FontFile* font = nullptr;
};

// Where pixel (0, 0) of a slot of table row `row` lands in the unscaled sheet.
struct SheetPoint {
  int x = 0;
  int y = 0;
};
SheetPoint SlotOrigin(const std::vector<SheetTable>& tables, std::size_t row, std::size_t slot);

Sheet DrawSheet(const std::vector<SheetTable>& tables, SheetScale scale);

}  // namespace zarn::zarnfont
