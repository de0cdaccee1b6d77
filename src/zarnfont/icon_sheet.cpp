/*
 * Lays the icon tables out on an unscaled grey canvas, then enlarges that canvas by whole factors
 * into the finished sheet. TitleY stacks the table rows, and SlotOrigin builds on it. DrawSheet
 * places its slots through the same SlotOrigin that callers see, so a position asked for outside
 * matches the picture.
 */
#include "zarnfont/icon_sheet.h"

#include <algorithm>

#include "screen/glyphs.h"

namespace zarn::zarnfont {

namespace {

constexpr int kMarginPx = 8;
constexpr int kGlyphPx = 8;
constexpr int kSlotWidthPx = 64;
constexpr int kSlotGapPx = 8;
constexpr int kLabelGapPx = 3;

// The height follows from the kind of table, and table.font must not be null.
int RowHeightPx(const SheetTable& table) {
  return ExpectedHeightOf(table.font->table);
}

// The unscaled sheet: grey levels at icon-pixel resolution.
struct Canvas {
  int widthPx;
  int heightPx;
  std::vector<std::uint8_t> gray;

  // Points outside the canvas are dropped, so long text is cut at the edge: with twelve slots the
  // canvas is 872 wide, and a title starting at x 8 has room for 108 glyphs.
  void Put(int x, int y, std::uint8_t level) {
    if (x >= 0 && y >= 0 && x < widthPx && y < heightPx) {
      gray[static_cast<std::size_t>(y) * static_cast<std::size_t>(widthPx) +
           static_cast<std::size_t>(x)] = level;
    }
  }
};

void DrawText(Canvas& canvas, int x, int y, const std::string& text) {
  for (const char c : text) {
    const Glyph& glyph = GlyphFor(static_cast<std::uint8_t>(c));
    for (int row = 0; row < kGlyphPx; ++row) {
      for (int column = 0; column < kGlyphPx; ++column) {
        // Bit 7 is the leftmost column. Unset bits draw nothing and leave the background showing.
        if ((glyph[static_cast<std::size_t>(row)] >> (7 - column)) & 1) {
          canvas.Put(x + column, y + row, kSheetText);
        }
      }
    }
    x += kGlyphPx;
  }
}

// A row: the table's title, then the slot numbers, then the slots.
int TitleY(const std::vector<SheetTable>& tables, std::size_t row) {
  int y = kMarginPx;
  for (std::size_t r = 0; r < row; ++r) {
    y += 2 * (kGlyphPx + kLabelGapPx) + RowHeightPx(tables[r]) + kMarginPx;
  }
  return y;
}

void DrawSlot(Canvas& canvas, SheetPoint origin, const SlotBlock& block, int heightRows) {
  for (int y = 0; y < heightRows; ++y) {
    for (int x = 0; x < kSlotWidthPx; ++x) {
      const bool lit =
          SlotPixelLit(block, static_cast<std::size_t>(x), static_cast<std::size_t>(y));
      // Empty is tested before the pixel, so such a slot is one even grey.
      const std::uint8_t level = block.kind == SlotKind::Empty ? kSheetEmptySlot
                                 : lit                         ? kSheetLit
                                                               : kSheetUnlit;
      canvas.Put(origin.x + x, origin.y + y, level);
    }
  }
}

}  // namespace

SheetScale ScreenAspectScale(int scale) {
  // Adding 2 before dividing by 5 rounds to the nearest whole number: scale 2 gives 26 / 5 = 5
  // (for 4.8), and scale 3 gives 38 / 5 = 7 (for 7.2).
  return SheetScale{scale, std::max(1, (scale * 12 + 2) / 5)};
}

SheetPoint SlotOrigin(const std::vector<SheetTable>& tables, std::size_t row, std::size_t slot) {
  // Slot index 2 starts at x = 8 + 2 * 72 = 152.
  return SheetPoint{kMarginPx + static_cast<int>(slot) * (kSlotWidthPx + kSlotGapPx),
                    TitleY(tables, row) + 2 * (kGlyphPx + kLabelGapPx)};
}

// Both scale factors must be at least 1, since every canvas row is written once before its copies
// are made.
Sheet DrawSheet(const std::vector<SheetTable>& tables, SheetScale scale) {
  Canvas canvas{2 * kMarginPx + kIconSlots * kSlotWidthPx + (kIconSlots - 1) * kSlotGapPx,
                TitleY(tables, tables.size()),
                {}};
  canvas.gray.assign(
      static_cast<std::size_t>(canvas.widthPx) * static_cast<std::size_t>(canvas.heightPx),
      kSheetBackground);
  for (std::size_t row = 0; row < tables.size(); ++row) {
    const SheetTable& table = tables[row];
    const int titleY = TitleY(tables, row);
    DrawText(canvas, kMarginPx, titleY, table.title);
    for (std::size_t slot = 0; slot < kIconSlots; ++slot) {
      const SheetPoint origin = SlotOrigin(tables, row, slot);
      DrawText(canvas, origin.x, titleY + kGlyphPx + kLabelGapPx, std::to_string(slot + 1));
      DrawSlot(canvas, origin, table.font->slots[slot], RowHeightPx(table));
    }
  }

  Sheet sheet{canvas.widthPx * scale.xPx, canvas.heightPx * scale.yPx, {}};
  sheet.gray.resize(static_cast<std::size_t>(sheet.widthPx) *
                    static_cast<std::size_t>(sheet.heightPx));
  // Each canvas row is widened once; its other scaled rows are copies of it.
  const auto rowBytes = static_cast<std::size_t>(sheet.widthPx);
  for (int y = 0; y < canvas.heightPx; ++y) {
    const std::uint8_t* from =
        canvas.gray.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(canvas.widthPx);
    std::uint8_t* to = sheet.gray.data() + static_cast<std::size_t>(y * scale.yPx) * rowBytes;
    if (scale.xPx == 1) {
      std::copy_n(from, rowBytes, to);
    } else {
      for (int x = 0; x < canvas.widthPx; ++x) {
        std::fill_n(to + static_cast<std::size_t>(x * scale.xPx), scale.xPx, from[x]);
      }
    }
    // Starts at 1 because the widened row itself is the first of the yPx rows.
    for (int copy = 1; copy < scale.yPx; ++copy) {
      std::copy_n(to, rowBytes, to + static_cast<std::size_t>(copy) * rowBytes);
    }
  }
  return sheet;
}

}  // namespace zarn::zarnfont
