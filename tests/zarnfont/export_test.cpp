// zarnfont export --png: the picture decoded back, pixel by pixel against the slots.
#include <png.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "fontfile/font_file_reader.h"
#include "support/bmp_builder.h"
#include "zarnfont/icon_sheet.h"
#include "zarnfont/zarnfont_run.h"

namespace zarn {
namespace {

using testing::RunZarnfont;
using testing::TempDir;

struct Decoded {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int colourType = -1;
  std::vector<std::uint8_t> gray;
};

Decoded DecodePng(const std::filesystem::path& path) {
  Decoded out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    return out;
  }
  out.colourType = static_cast<int>(image.format);
  image.format = PNG_FORMAT_GRAY;
  out.width = image.width;
  out.height = image.height;
  out.gray.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.gray.data(), 0, nullptr)) {
    out.gray.clear();
  }
  return out;
}

std::unique_ptr<FontFile> Read(const std::filesystem::path& path) {
  const std::vector<std::uint8_t> bytes = testing::ReadFile(path);
  auto font = std::make_unique<FontFile>();
  if (!ReadFontFile(bytes, bytes.size(), *font).ok) {
    return nullptr;
  }
  return font;
}

TEST(ZarnfontExport, EveryIconPixelOfBothTablesAtEachScale) {
  const TempDir dir;
  testing::CopySamples(dir.path());
  ASSERT_EQ(testing::RunBmpzarn(dir.path()).exitStatus, 0);
  const auto big = Read(dir / "ZarnBig.fnt");
  const auto small = Read(dir / "ZarnSmal.fnt");
  ASSERT_TRUE(big && small);
  const std::vector<zarnfont::SheetTable> tables = {{"ZarnBig.fnt", big.get()},
                                                    {"ZarnSmal.fnt", small.get()}};
  struct Case {
    std::vector<std::string> options;
    int xScale;
    int yScale;
  };
  for (const Case& c : {Case{{}, 3, 3}, Case{{"--scale", "2"}, 2, 2},
                        Case{{"--scale", "5", "--aspect", "screen"}, 5, 12}}) {
    std::vector<std::string> arguments = {"export", "--png", "out.png"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const auto result = RunZarnfont(dir.path(), arguments);
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;
    const Decoded png = DecodePng(dir / "out.png");
    ASSERT_FALSE(png.gray.empty());
    EXPECT_EQ(png.colourType, PNG_FORMAT_GRAY);
    EXPECT_EQ(png.width, 872u * static_cast<png_uint_32>(c.xScale));  // twelve slots and gaps
    int lit = 0;
    for (std::size_t row = 0; row < tables.size(); ++row) {
      const FontFile& font = *tables[row].font;
      for (std::size_t slot = 0; slot < 12; ++slot) {
        const zarnfont::SheetPoint origin = zarnfont::SlotOrigin(tables, row, slot);
        const SlotBlock& block = font.slots[slot];
        for (int y = 0; y < ExpectedHeightOf(font.table); ++y) {
          for (int x = 0; x < 64; ++x) {
            const bool on = block.kind != SlotKind::Empty && PixelLit(block, x, y);
            lit += on;
            // Every picture pixel of the icon pixel's scaled square.
            for (int dy = 0; dy < c.yScale; ++dy) {
              for (int dx = 0; dx < c.xScale; ++dx) {
                const std::size_t at =
                    static_cast<std::size_t>((origin.y + y) * c.yScale + dy) * png.width +
                    static_cast<std::size_t>((origin.x + x) * c.xScale + dx);
                const std::uint8_t expected = block.kind == SlotKind::Empty
                                                  ? zarnfont::kSheetEmptySlot
                                              : on ? zarnfont::kSheetLit
                                                   : zarnfont::kSheetUnlit;
                ASSERT_EQ(png.gray[at], expected)
                    << "table " << row << " slot " << slot + 1 << " (" << x << ", " << y << ")";
              }
            }
          }
        }
      }
    }
    EXPECT_GT(lit, 1000);
  }
}

TEST(ZarnfontExport, ABadFontWritesNoPicture) {
  const TempDir dir;
  testing::WriteFile(dir / "ZarnBig.fnt", {0xFD, 1, 2});
  const auto result = RunZarnfont(dir.path(), {"export", "--png", "out.png", "ZarnBig.fnt"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "out.png"));
}

}  // namespace
}  // namespace zarn
