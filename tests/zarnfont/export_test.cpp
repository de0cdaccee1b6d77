// zarnfont export --png: the picture decoded back, pixel by pixel against the slots; no file
// is ever written over but a picture, with --force, and never one of the fonts read.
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

// A decoded picture with one byte per pixel, rows following each other without padding, so pixel
// (x, y) is gray[y * width + x]. An empty gray means that decoding failed, even if the size is
// already filled in.
struct Decoded {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  // PNG_FORMAT_GRAY is 0 in libpng, so the start value has to be something else, or a file that
  // never opened would look like a gray one.
  int colourType = -1;
  std::vector<std::uint8_t> gray;
};

Decoded DecodePng(const std::filesystem::path& path) {
  Decoded out;
  png_image image{};
  // libpng's simplified API refuses an image whose version is not set, and needs the other fields
  // zeroed, as the initialiser above does.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    return out;
  }
  // After the begin call, format describes the file itself; the next assignment turns it into the
  // format wanted for the output. Read any later, it would be gray for whatever file was opened.
  out.colourType = static_cast<int>(image.format);
  image.format = PNG_FORMAT_GRAY;
  out.width = image.width;
  out.height = image.height;
  // The size macro works from width, height and format, so the format must be set before it. For
  // gray that is width * height bytes.
  out.gray.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 asks for tightly packed rows, which the index arithmetic of the pixel test
  // relies on.
  if (!png_image_finish_read(&image, nullptr, out.gray.data(), 0, nullptr)) {
    out.gray.clear();
  }
  return out;
}

// Gives null when the reader refuses the bytes, so callers must check the pointer before using the
// font.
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
  ASSERT_EQ(testing::RunProgram(dir.path()).exitStatus, 0);
  const auto big = Read(dir / "ZarnBig.fnt");
  const auto small = Read(dir / "ZarnSmal.fnt");
  ASSERT_TRUE(big && small);
  // The tables hold plain pointers into big and small, which must therefore outlive them. The big
  // font is row 0 and the small one row 1, the order expected of an export that names no fonts.
  const std::vector<zarnfont::SheetTable> tables = {{"ZarnBig.fnt", big.get()},
                                                    {"ZarnSmal.fnt", small.get()}};
  struct Case {
    std::vector<std::string> options;
    int xScale;
    int yScale;
  };
  int picture = 0;
  // Without options the scale is 3 both ways. With the screen aspect only the height is stretched
  // further: 5 across goes with 12 down.
  for (const Case& c : {Case{{}, 3, 3}, Case{{"--scale", "2"}, 2, 2},
                        Case{{"--scale", "5", "--aspect", "screen"}, 5, 12},
                        Case{{"--scale", "08"}, 8, 8}}) {  // decimal, never octal
    // Every case gets a new name, because an export without --force refuses a picture that exists.
    const std::string out = "out" + std::to_string(++picture) + ".png";
    std::vector<std::string> arguments = {"export", "--png", out};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const auto result = RunZarnfont(dir.path(), arguments);
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;
    const Decoded png = DecodePng(dir / out);
    ASSERT_FALSE(png.gray.empty());
    EXPECT_EQ(png.colourType, PNG_FORMAT_GRAY);
    // Twelve slots of 64 pixels make 768, and the gaps take the other 104. The sum is scaled as a
    // whole: at 5 across the picture is 4360 wide.
    EXPECT_EQ(png.width, 872u * static_cast<png_uint_32>(c.xScale));  // twelve slots and gaps
    int lit = 0;
    for (std::size_t row = 0; row < tables.size(); ++row) {
      const FontFile& font = *tables[row].font;
      for (std::size_t slot = 0; slot < 12; ++slot) {
        const zarnfont::SheetPoint origin = zarnfont::SlotOrigin(tables, row, slot);
        const SlotBlock& block = font.slots[slot];
        for (int y = 0; y < ExpectedHeightOf(font.table); ++y) {
          for (int x = 0; x < 64; ++x) {
            // The kind is tested first, so PixelLit is never asked about an empty slot.
            const bool on = block.kind != SlotKind::Empty && PixelLit(block, x, y);
            lit += on;
            // Every picture pixel of the icon pixel's scaled square.
            for (int dy = 0; dy < c.yScale; ++dy) {
              for (int dx = 0; dx < c.xScale; ++dx) {
                // SlotOrigin counts in unscaled pixels, so the origin is added before scaling. For
                // example, sheet point (10, 4) at scale 5 by 12 with dx 2 and dy 3 is column 52 of
                // row 51, index 51 * 4360 + 52 = 222412.
                const std::size_t at =
                    static_cast<std::size_t>((origin.y + y) * c.yScale + dy) * png.width +
                    static_cast<std::size_t>((origin.x + x) * c.xScale + dx);
                // An empty slot must have its own value over its whole area, so it is decided
                // before lit or unlit.
                const std::uint8_t expected = block.kind == SlotKind::Empty
                                                  ? zarnfont::kSheetEmptySlot
                                              : on ? zarnfont::kSheetLit
                                                   : zarnfont::kSheetUnlit;
                // An assertion, so that a shifted picture stops at its first wrong pixel and does
                // not report every one.
                ASSERT_EQ(png.gray[at], expected)
                    << "table " << row << " slot " << slot + 1 << " (" << x << ", " << y << ")";
              }
            }
          }
        }
      }
    }
    // Guards against fonts that are nearly blank, with which the comparison would prove little.
    // The count is of icon pixels over both tables, so it does not depend on the scale.
    EXPECT_GT(lit, 1000);
  }
}

// A font that cannot be read ends with status 1, unlike the status 2 of a mistake in the
// arguments, and the picture must not have been started by then.
TEST(ZarnfontExport, ABadFontWritesNoPicture) {
  const TempDir dir;
  testing::WriteFile(dir / "ZarnBig.fnt", {0xFD, 1, 2});
  const auto result = RunZarnfont(dir.path(), {"export", "--png", "out.png", "ZarnBig.fnt"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "out.png"));
}

TEST(ZarnfontExport, ANameThatIsNoPictureNameIsRefusedAndTheFileKept) {
  const TempDir dir;
  testing::CopySamples(dir.path());
  ASSERT_EQ(testing::RunProgram(dir.path()).exitStatus, 0);
  // The names cover a font, a bitmap, an ending that only contains .png, and "png" without its
  // dot. Since --force is given each time, it cannot lift this rule.
  for (const std::string name : {"ZarnBig.fnt", "circle.bmp", "sheet.png.bak", "png"}) {
    // Some names may not exist beforehand. For those the test is that none appears; for the
    // others, that the bytes stay the same.
    const bool there = std::filesystem::exists(dir / name);
    const auto before = there ? testing::ReadFile(dir / name) : std::vector<std::uint8_t>{};
    const auto result = RunZarnfont(dir.path(), {"export", "--force", "--png", name});
    EXPECT_EQ(result.exitStatus, 2) << name;
    EXPECT_EQ(result.standardError,
              "zarnfont: --png: the picture's name must end in .png (zarnfont help export lists "
              "its options)\n")
        << name;
    EXPECT_EQ(std::filesystem::exists(dir / name), there) << name;
    if (there) {
      EXPECT_EQ(testing::ReadFile(dir / name), before) << name;
    }
  }
  // Any letter case.
  EXPECT_EQ(RunZarnfont(dir.path(), {"export", "--png", "SHEET.Png"}).exitStatus, 0);
  EXPECT_FALSE(DecodePng(dir / "SHEET.Png").gray.empty());
}

TEST(ZarnfontExport, AnExistingPictureIsReplacedOnlyWithForce) {
  const TempDir dir;
  testing::CopySamples(dir.path());
  ASSERT_EQ(testing::RunProgram(dir.path()).exitStatus, 0);
  // These four bytes are no PNG, so the successful decoding at the end proves that the forced run
  // really replaced them.
  testing::WriteFile(dir / "sheet.png", "mine");
  const auto kept = RunZarnfont(dir.path(), {"export", "--png", "sheet.png"});
  EXPECT_EQ(kept.exitStatus, 1);
  EXPECT_EQ(kept.standardError, "zarnfont: sheet.png: exists already (--force replaces it)\n");
  EXPECT_EQ(testing::ReadFile(dir / "sheet.png"), (std::vector<std::uint8_t>{'m', 'i', 'n', 'e'}));
  const auto forced = RunZarnfont(dir.path(), {"export", "--png", "sheet.png", "--force"});
  EXPECT_EQ(forced.exitStatus, 0) << forced.standardError;
  EXPECT_FALSE(DecodePng(dir / "sheet.png").gray.empty());
}

// Under its own name, a hard link, a symbolic link or another spelling of the path, a font file
// that export reads is never its picture, even with --force.
TEST(ZarnfontExport, NeverWritesOverOneOfItsFontsEvenWithForce) {
  const TempDir dir;
  testing::CopySamples(dir.path());
  ASSERT_EQ(testing::RunProgram(dir.path()).exitStatus, 0);
  // A separate file with a font's bytes: it is protected only in the cases that also name it as a
  // font to read. The two links below lead to the default fonts themselves.
  std::filesystem::copy_file(dir / "ZarnBig.fnt", dir / "own.png");
  std::filesystem::create_hard_link(dir / "ZarnBig.fnt", dir / "big.png");
  std::filesystem::create_symlink("ZarnSmal.fnt", dir / "small.png");
  // The path ./sub/../own.png resolves only if sub exists.
  std::filesystem::create_directory(dir / "sub");
  const std::vector<std::vector<std::string>> cases = {
      {"--png", "own.png", "own.png", "ZarnSmal.fnt"},
      {"--png", "./sub/../own.png", "own.png"},
      {"--png", "big.png"},    // the default fonts
      {"--png", "small.png"},  // the default fonts
  };
  // The links need no entry of their own, as their contents are those of the first two files.
  const std::vector<std::string> files = {"ZarnBig.fnt", "ZarnSmal.fnt", "own.png"};
  std::vector<std::vector<std::uint8_t>> before;
  for (const std::string& file : files) {
    before.push_back(testing::ReadFile(dir / file));
  }
  for (const auto& options : cases) {
    std::vector<std::string> arguments = {"export", "--force"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const auto result = RunZarnfont(dir.path(), arguments);
    EXPECT_EQ(result.exitStatus, 1) << options[1];
    EXPECT_EQ(result.standardError, "zarnfont: " + options[1] +
                                        ": is one of the font files export reads; it is never "
                                        "written over\n");
    for (std::size_t i = 0; i < files.size(); ++i) {
      EXPECT_EQ(testing::ReadFile(dir / files[i]), before[i]) << options[1] << ": " << files[i];
    }
  }
  // Replacing the link by a new file would leave ZarnSmal.fnt unchanged and pass the byte
  // comparison, so the link itself is checked too.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "small.png"));
}

}  // namespace
}  // namespace zarn
