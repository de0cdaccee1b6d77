// zarnfont prepare: real encoders' files become icons whose converted slot holds exactly the
// picture, for each fit and both lit colours; a sheet lands in slots 1 to 12; what is refused
// leaves nothing behind.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include <sys/statvfs.h>

#include "support/bmp_builder.h"
#include "support/font_expectation.h"
#include "support/tmpfs.h"
#include "zarnfont/zarnfont_run.h"

namespace zarn {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::IconPicture;
using testing::RunZarnfont;
using testing::TempDir;

constexpr int kIconWidth = 64;
constexpr int kIconHeight = 72;

// A black-and-white picture: true where the ink is (black).
struct Drawing {
  int width = 0;
  int height = 0;
  std::vector<bool> ink;
  bool At(int x, int y) const { return ink[static_cast<std::size_t>(y * width + x)]; }
};

// No symmetry and no period that a shift, a flip or a swap of rows would keep.
Drawing Pattern(int width, int height) {
  Drawing drawing{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      drawing.ink.push_back((x + 2 * y) % 5 < 2 || (x * y) % 7 == 3 || x == 0);
    }
  }
  return drawing;
}

// Each pixel of the drawing as a factor x factor block.
Drawing Enlarged(const Drawing& small, int factor) {
  Drawing drawing{small.width * factor, small.height * factor, {}};
  for (int y = 0; y < drawing.height; ++y) {
    for (int x = 0; x < drawing.width; ++x) {
      drawing.ink.push_back(small.At(x / factor, y / factor));
    }
  }
  return drawing;
}

// A raw PBM, the encoders' common input.
Bytes Pbm(const Drawing& drawing) {
  const std::string header =
      "P4\n" + std::to_string(drawing.width) + " " + std::to_string(drawing.height) + "\n";
  Bytes bytes(header.begin(), header.end());
  for (int y = 0; y < drawing.height; ++y) {
    for (int x = 0; x < drawing.width; x += 8) {
      std::uint8_t byte = 0;
      for (int k = 0; k < 8 && x + k < drawing.width; ++k) {
        byte |= drawing.At(x + k, y) ? 0x80 >> k : 0;
      }
      bytes.push_back(byte);
    }
  }
  return bytes;
}

void Light(IconPicture& picture, int x, int y) {
  picture[static_cast<std::size_t>(y)][static_cast<std::size_t>(x / 8)] |=
      static_cast<std::uint8_t>(0x80 >> (x % 8));
}

// The icon as worked out by hand: ink lit for --lit dark, the ground for --lit light, nothing
// outside the picture. Scaling here is by whole factors only, so each icon pixel is one picture
// pixel or the common colour of a uniform block.
IconPicture Expected(const Drawing& drawing, const std::string& fit, bool litDark) {
  IconPicture picture{};
  for (int y = 0; y < kIconHeight; ++y) {
    for (int x = 0; x < kIconWidth; ++x) {
      int fromX = 0;
      int fromY = 0;
      if (fit == "scale") {
        fromX = x * drawing.width / kIconWidth;
        fromY = y * drawing.height / kIconHeight;
      } else {
        // floor((64 - w) / 2) and floor((72 - h) / 2), negative when cropped.
        fromX = x - static_cast<int>(std::floor((kIconWidth - drawing.width) / 2.0));
        fromY = y - static_cast<int>(std::floor((kIconHeight - drawing.height) / 2.0));
        if (fromX < 0 || fromY < 0 || fromX >= drawing.width || fromY >= drawing.height) {
          continue;
        }
      }
      if (drawing.At(fromX, fromY) == litDark) {
        Light(picture, x, y);
      }
    }
  }
  return picture;
}

testing::ProcessResult RunTool(const fs::path& directory, std::vector<std::string> command) {
  testing::ProcessOptions options;
  options.program = command.front();
  options.arguments.assign(command.begin() + 1, command.end());
  return testing::RunProgram(directory, options);
}

// One encoder's file made from in.pbm: the command, and whether the file is its standard output.
struct Encoder {
  std::string file;
  std::vector<std::string> command;
  bool toStandardOutput = false;
};

std::vector<Encoder> Encoders() {
  const std::string convert = "/usr/bin/convert";
  const std::string python = "/usr/bin/python3";
  const std::string pillow =
      "import sys; from PIL import Image; "
      "Image.open(sys.argv[1]).convert(sys.argv[2]).save(sys.argv[3])";
  return {
      {"impng.png", {convert, "in.pbm", "impng.png"}},
      {"imbmp.bmp", {convert, "in.pbm", "imbmp.bmp"}},
      {"immono.bmp", {convert, "in.pbm", "-monochrome", "immono.bmp"}},
      {"imbmp3.bmp", {convert, "in.pbm", "BMP3:imbmp3.bmp"}},
      {"imrgb.bmp", {convert, "in.pbm", "-type", "TrueColor", "BMP3:imrgb.bmp"}},
      {"imrle.bmp", {convert, "in.pbm", "-type", "Palette", "-compress", "RLE", "BMP3:imrle.bmp"}},
      {"imrgba.bmp", {convert, "in.pbm", "-type", "TrueColorAlpha", "imrgba.bmp"}},
      {"imbilev.png", {convert, "in.pbm", "-type", "bilevel", "imbilev.png"}},
      {"imgrey16.png", {convert, "in.pbm", "-type", "Grayscale", "-depth", "16", "imgrey16.png"}},
      {"iminter.png",
       {convert, "in.pbm", "-type", "TrueColor", "-interlace", "PNG", "iminter.png"}},
      {"imgif.gif", {convert, "in.pbm", "imgif.gif"}},
      {"imjpg.jpg", {convert, "in.pbm", "-quality", "100", "imjpg.jpg"}},
      {"improg.jpg", {convert, "in.pbm", "-quality", "100", "-interlace", "JPEG", "improg.jpg"}},
      {"nppng.png", {"/usr/bin/pnmtopng", "in.pbm"}, true},
      {"npbmp.bmp", {"/usr/bin/ppmtobmp", "in.pbm"}, true},
      {"npplain.pbm", {"/usr/bin/pnmtopnm", "-plain", "in.pbm"}, true},
      {"npppm.ppm", {"/usr/bin/pgmtoppm", "white", "in.pgm"}, true},
      {"npplaing.pgm", {"/usr/bin/pnmtopnm", "-plain", "in.pgm"}, true},
      {"pil1.bmp", {python, "-c", pillow, "in.pbm", "1", "pil1.bmp"}},
      {"pilL.png", {python, "-c", pillow, "in.pbm", "L", "pilL.png"}},
      {"pilPgif.gif", {python, "-c", pillow, "in.pbm", "P", "pilPgif.gif"}},
      {"pilP.png", {python, "-c", pillow, "in.pbm", "P", "pilP.png"}},
      {"pilRGB.bmp", {python, "-c", pillow, "in.pbm", "RGB", "pilRGB.bmp"}},
      {"pilRGBA.png", {python, "-c", pillow, "in.pbm", "RGBA", "pilRGBA.png"}},
  };
}

// The drawing as a BMP of 16 (5-6-5 bit fields), 24 or 32 bits a pixel under the given info
// header, top-down when asked.
Bytes DirectColourBmp(const Drawing& drawing, std::uint32_t headerBytes, std::uint16_t bits,
                      bool topDown) {
  Bytes rows;
  for (int k = 0; k < drawing.height; ++k) {
    const int y = topDown ? k : drawing.height - 1 - k;
    for (int x = 0; x < drawing.width; ++x) {
      const std::uint8_t sample = drawing.At(x, y) ? 0x00 : 0xFF;
      rows.insert(rows.end(), bits == 32 ? 3u : bits / 8u, sample);
      if (bits == 32) {
        rows.push_back(0xFF);  // opaque
      }
    }
    rows.resize((rows.size() + 3) / 4 * 4, 0);
  }
  const bool fields = bits == 16;
  return testing::BuildPictureBmp(
      {headerBytes,
       drawing.width,
       topDown ? -drawing.height : drawing.height,
       bits,
       fields ? 3u : 0u,
       {},
       fields ? std::vector<std::uint32_t>{0xF800, 0x7E0, 0x1F} : std::vector<std::uint32_t>{}},
      rows);
}

// Files the table's encoders do not write: each built by hand, or another's file in a BMP.
constexpr std::array<const char*, 5> kHandBuiltFiles = {"own16.bmp", "own52.bmp", "own64.bmp",
                                                        "embpng.bmp", "embjpg.bmp"};

void WriteHandBuiltFiles(const fs::path& directory, const Drawing& drawing) {
  const auto embed = [&directory, &drawing](const char* file, std::uint32_t compression) {
    return testing::BuildPictureBmp({124, drawing.width, drawing.height, 0, compression, {}, {}},
                                    testing::ReadFile(directory / file));
  };
  const std::array<Bytes, kHandBuiltFiles.size()> files = {
      DirectColourBmp(drawing, 16, 24, false), DirectColourBmp(drawing, 52, 16, true),
      DirectColourBmp(drawing, 64, 32, false), embed("impng.png", 5), embed("imjpg.jpg", 4)};
  for (std::size_t k = 0; k < files.size(); ++k) {
    testing::WriteFile(directory / kHandBuiltFiles[k], files[k]);
  }
}

// Writes every encoder's file of the drawing into directory.
void Encode(const fs::path& directory, const Drawing& drawing) {
  testing::WriteFile(directory / "in.pbm", Pbm(drawing));
  const auto grey = RunTool(directory, {"/usr/bin/pbmtopgm", "1", "1", "in.pbm"});
  ASSERT_EQ(grey.exitStatus, 0) << grey.standardError;
  // pbmtopgm averages a 1 x 1 window: the same pixels, as grey.
  testing::WriteFile(directory / "in.pgm", grey.standardOutput);
  for (const Encoder& encoder : Encoders()) {
    const auto result = RunTool(directory, encoder.command);
    ASSERT_EQ(result.exitStatus, 0) << encoder.file << ": " << result.standardError;
    if (encoder.toStandardOutput) {
      testing::WriteFile(directory / encoder.file, result.standardOutput);
    }
  }
  WriteHandBuiltFiles(directory, drawing);
}

std::string Stem(const std::string& file) {
  return file.substr(0, file.find('.'));
}

// Converts the one icon in a directory of its own and compares the big font with the expected
// picture in slot 1.
void ExpectConvertsTo(const fs::path& icon, const IconPicture& expected, const std::string& what) {
  const TempDir alone;
  fs::copy_file(icon, alone / "ICON.BMP");
  const auto run = testing::RunProgram(alone.path());
  ASSERT_EQ(run.exitStatus, 0) << what << ": " << run.standardError;
  EXPECT_EQ(testing::FontDifference(testing::ReadFile(alone / "ZarnBig.fnt"),
                                    testing::ExpectedBigFont({expected}), kIconHeight * 8),
            "")
      << what;
}

// Converts the icons together, as many as a font holds at a time, and compares the big font
// with the expected picture in every slot they fill. Where one differs, each icon of the batch
// is converted alone to name it.
void ExpectEachConvertsTo(const std::vector<fs::path>& icons, const IconPicture& expected,
                          const std::string& what) {
  constexpr std::size_t kSlots = 12;
  for (std::size_t first = 0; first < icons.size(); first += kSlots) {
    const std::vector<fs::path> batch(
        icons.begin() + static_cast<std::ptrdiff_t>(first),
        icons.begin() + static_cast<std::ptrdiff_t>(std::min(icons.size(), first + kSlots)));
    const TempDir together;
    for (std::size_t k = 0; k < batch.size(); ++k) {
      fs::copy_file(batch[k], together / ("ICON" + std::to_string(k) + ".BMP"));
    }
    const auto run = testing::RunProgram(together.path());
    if (run.exitStatus == 0 &&
        testing::FontDifference(
            testing::ReadFile(together / "ZarnBig.fnt"),
            testing::ExpectedBigFont(std::vector<IconPicture>(batch.size(), expected)),
            kIconHeight * 8) == "") {
      continue;
    }
    for (const fs::path& icon : batch) {
      ExpectConvertsTo(icon, expected, what + " " + icon.filename().string());
    }
    ADD_FAILURE() << what << ": the icons converted together differ from the picture ("
                  << run.standardError << ")";
  }
}

// One drawing size a case, so that the sizes run side by side: each converts over a hundred icons.
class ZarnfontPrepareSize : public ::testing::TestWithParam<int> {};

Drawing DrawingOfSize(int size) {
  const Drawing base = Pattern(kIconWidth, kIconHeight);
  const std::array<Drawing, 4> drawings = {base, Pattern(32, 36), Enlarged(base, 2), Pattern(8, 9)};
  return drawings[static_cast<std::size_t>(size)];
}

TEST_P(ZarnfontPrepareSize, EncodersFilesBecomeTheirPictureForEachFitAndLitColour) {
  const Drawing drawing = DrawingOfSize(GetParam());
  const std::string size = std::to_string(drawing.width) + "x" + std::to_string(drawing.height);
  const TempDir pictures;
  Encode(pictures.path(), drawing);
  std::vector<std::string> files;
  for (const Encoder& encoder : Encoders()) {
    files.push_back(encoder.file);
  }
  files.insert(files.end(), kHandBuiltFiles.begin(), kHandBuiltFiles.end());
  for (const std::string fit : {"scale", "pad", "crop"}) {
    for (const bool litDark : {true, false}) {
      const std::string what = size + " --fit " + fit + " --lit " + (litDark ? "dark" : "light");
      const TempDir out;
      std::vector<std::string> arguments = {
          "prepare",          "--fit", fit, "--lit", litDark ? "dark" : "light", "--into",
          out.path().string()};
      arguments.insert(arguments.end(), files.begin(), files.end());
      const auto prepare = RunZarnfont(pictures.path(), arguments);
      if (fit == std::string("pad") && drawing.width > kIconWidth) {
        EXPECT_EQ(prepare.exitStatus, 1) << what;
        EXPECT_EQ(testing::Lines(prepare.standardError).size(), files.size()) << what;
        EXPECT_TRUE(fs::is_empty(out.path())) << what;
        continue;
      }
      ASSERT_EQ(prepare.exitStatus, 0) << what << ": " << prepare.standardError;
      ASSERT_EQ(testing::Lines(prepare.standardOutput).size(), files.size()) << what;
      std::vector<fs::path> icons;
      for (const std::string& file : files) {
        icons.push_back(out / (Stem(file) + ".bmp"));
      }
      ExpectEachConvertsTo(icons, Expected(drawing, fit, litDark), what);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ZarnfontPrepareSize, ::testing::Range(0, 4),
                         [](const ::testing::TestParamInfo<int>& info) {
                           const Drawing drawing = DrawingOfSize(info.param);
                           return std::to_string(drawing.width) + "x" +
                                  std::to_string(drawing.height);
                         });

// Twelve different icons side by side, four across and three down.
TEST(ZarnfontPrepare, SheetOfTwelveLandsInSlotsOneToTwelve) {
  const TempDir dir;
  Drawing sheet{4 * kIconWidth, 3 * kIconHeight, {}};
  sheet.ink.resize(static_cast<std::size_t>(sheet.width * sheet.height));
  std::vector<IconPicture> expected(12);
  for (int cell = 0; cell < 12; ++cell) {
    for (int y = 0; y < kIconHeight; ++y) {
      for (int x = 0; x < kIconWidth; ++x) {
        // A bar whose place and length tell the cells apart, on the same pattern.
        const bool ink = (x * y + cell) % 11 == 0 || (y == cell * 5 && x <= cell * 5);
        sheet.ink[static_cast<std::size_t>(((cell / 4) * kIconHeight + y) * sheet.width +
                                           (cell % 4) * kIconWidth + x)] = ink;
        if (ink) {
          Light(expected[static_cast<std::size_t>(cell)], x, y);
        }
      }
    }
  }
  testing::WriteFile(dir / "in.pbm", Pbm(sheet));
  ASSERT_EQ(RunTool(dir.path(), {"/usr/bin/convert", "in.pbm", "sheet.png"}).exitStatus, 0);
  const TempDir out;
  const auto prepare = RunZarnfont(
      dir.path(), {"prepare", "--sheet", "4x3", "--into", out.path().string(), "sheet.png"});
  ASSERT_EQ(prepare.exitStatus, 0) << prepare.standardError;
  const auto lines = testing::Lines(prepare.standardOutput);
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines.front().find((out / "sheet-01.bmp").string() + ": scale, "), 0u) << lines.front();
  ASSERT_EQ(testing::RunProgram(out.path()).exitStatus, 0);
  EXPECT_EQ(testing::FontDifference(testing::ReadFile(out / "ZarnBig.fnt"),
                                    testing::ExpectedBigFont(expected), kIconHeight * 8),
            "");

  // A grid that does not divide the picture evenly: nothing written.
  const TempDir uneven;
  const auto refused = RunZarnfont(
      dir.path(), {"prepare", "--sheet", "5x3", "--into", uneven.path().string(), "sheet.png"});
  EXPECT_EQ(refused.exitStatus, 1);
  EXPECT_NE(refused.standardError.find("sheet.png: 256 x 216 pixels do not divide into 5 x 3"),
            std::string::npos)
      << refused.standardError;
  EXPECT_TRUE(fs::is_empty(uneven.path()));
}

// The words of check's advice for a refused file: the prepare command and the move after it.
struct Advice {
  std::string prepare;
  std::string movedFrom;
  std::string movedOver;
};

Advice AdviceIn(const std::string& checkOutput) {
  const std::string lead = "mend it with: ";
  const std::size_t start = checkOutput.find(lead);
  const std::size_t then = checkOutput.find(", then move ", start);
  const std::size_t over = checkOutput.find(" over ", then);
  const std::size_t end = checkOutput.find('\n', over);
  if (start == std::string::npos || then == std::string::npos || over == std::string::npos) {
    return {};
  }
  return {checkOutput.substr(start + lead.size(), then - start - lead.size()),
          checkOutput.substr(then + 12, over - then - 12),
          checkOutput.substr(over + 6, end - over - 6)};
}

// check's advice, run word for word by the shell where check ran, leaves an icon that check has
// nothing to say about and bmpzarn converts to the picture.
TEST(ZarnfontPrepare, CheckAdviceRunAsWrittenGivesAnIconCheckAndBmpzarnTake) {
  const Drawing drawing = Pattern(kIconWidth, kIconHeight);
  const std::string pillow =
      "import sys; from PIL import Image; Image.open(sys.argv[1]).convert('L').save(sys.argv[2])";
  struct Case {
    std::string checked;  // the directory named to check, from where the advice runs
    std::vector<std::string> encoder;
  };
  const std::vector<Case> cases = {
      // 32 bits a pixel and the 124-byte header, refused for both
      {".", {"/usr/bin/convert", "in.pbm", "-type", "TrueColorAlpha", "a.bmp"}},
      // 8 bits a pixel; a name the shell needs quoted, that starts with "-", not named .bmp
      {".", {"/usr/bin/python3", "-c", pillow, "in.pbm", "-grey scale.BMP"}},
      {"my icons", {"/usr/bin/python3", "-c", pillow, "in.pbm", "grey.bmp"}},
  };
  const std::string zarnfontDirectory = fs::path(ZARNFONT_PATH).parent_path().string();
  for (const Case& c : cases) {
    const std::string what = c.checked + ": " + c.encoder.back();
    const TempDir dir;
    const fs::path icons = dir / c.checked;
    fs::create_directories(icons);
    testing::WriteFile(icons / "in.pbm", Pbm(drawing));
    ASSERT_EQ(RunTool(icons, c.encoder).exitStatus, 0) << what;
    fs::remove(icons / "in.pbm");

    const auto refused = RunZarnfont(dir.path(), {"check", c.checked});
    EXPECT_EQ(refused.exitStatus, 1) << what;
    const Advice advice = AdviceIn(refused.standardOutput);
    ASSERT_NE(advice.prepare, "") << refused.standardOutput;
    const auto mended =
        RunTool(dir.path(), {"/bin/sh", "-c",
                             "PATH='" + zarnfontDirectory + "':\"$PATH\" && " + advice.prepare +
                                 " && mv " + advice.movedFrom + " " + advice.movedOver});
    ASSERT_EQ(mended.exitStatus, 0) << what << ": " << mended.standardError;

    const auto checked = RunZarnfont(dir.path(), {"check", c.checked});
    EXPECT_EQ(checked.exitStatus, 0) << what << ": " << checked.standardOutput;
    EXPECT_EQ(checked.standardOutput.find("warning"), std::string::npos) << checked.standardOutput;
    const auto run = testing::RunProgram(icons);
    ASSERT_EQ(run.exitStatus, 0) << what << ": " << run.standardError;
    EXPECT_EQ(testing::FontDifference(testing::ReadFile(icons / "ZarnBig.fnt"),
                                      testing::ExpectedBigFont({Expected(drawing, "scale", true)}),
                                      kIconHeight * 8),
              "")
        << what;
  }
}

// --into makes a missing directory, as extract does, once there is an icon to write.
TEST(ZarnfontPrepare, IntoAMissingDirectoryMakesItWhenItsParentIsThere) {
  const TempDir dir;
  testing::WriteFile(dir / "in.pbm", Pbm(Pattern(kIconWidth, kIconHeight)));
  testing::WriteFile(dir / "text.png", std::string("no picture"));

  const auto nothing = RunZarnfont(dir.path(), {"prepare", "--into", "unused", "text.png"});
  EXPECT_EQ(nothing.exitStatus, 1);
  EXPECT_FALSE(fs::exists(dir / "unused"));

  const auto deeper = RunZarnfont(dir.path(), {"prepare", "--into", "missing/deeper", "in.pbm"});
  EXPECT_EQ(deeper.exitStatus, 1);
  EXPECT_EQ(deeper.standardError, "zarnfont: missing/deeper: Path not found\n");
  EXPECT_FALSE(fs::exists(dir / "missing"));

  const auto made = RunZarnfont(dir.path(), {"prepare", "--into", "mended", "in.pbm"});
  EXPECT_EQ(made.exitStatus, 0) << made.standardError;
  EXPECT_EQ(testing::EntriesOf(dir / "mended"), std::set<std::string>{"in.bmp"});
}

TEST(ZarnfontPrepare, AnIconMostlyLitWarnsThatItShowsInvertedAndNamesLit) {
  const TempDir dir;
  // White ink on black, as some encoders and drawings give it.
  Drawing drawing = Pattern(kIconWidth, kIconHeight);
  drawing.ink.flip();
  testing::WriteFile(dir / "inverse.pbm", Pbm(drawing));
  const auto dark = RunZarnfont(dir.path(), {"prepare", "inverse.pbm"});
  EXPECT_EQ(dark.exitStatus, 0);
  EXPECT_EQ(dark.standardError,
            "zarnfont: inverse.bmp: warning: more than half the icon is lit, so it will show "
            "inverted (--lit light lights the other colour)\n");
  const auto light =
      RunZarnfont(dir.path(), {"prepare", "--force", "--lit", "light", "inverse.pbm"});
  EXPECT_EQ(light.exitStatus, 0);
  EXPECT_EQ(light.standardError, "");
  // Both lines add up to the whole icon.
  std::size_t litDark = 0;
  std::size_t litLight = 0;
  ASSERT_EQ(std::sscanf(dark.standardOutput.c_str(), "inverse.bmp: scale, %zu of 4608", &litDark),
            1)
      << dark.standardOutput;
  ASSERT_EQ(std::sscanf(light.standardOutput.c_str(), "inverse.bmp: scale, %zu of 4608", &litLight),
            1)
      << light.standardOutput;
  EXPECT_EQ(litDark + litLight, 4608u);
  EXPECT_GT(litDark, 2304u);
}

// The indented command lines of the README's "Making icons" section.
std::vector<std::string> ReadmeRecipes() {
  const Bytes readme = testing::ReadFile(ZARN_README);
  const std::string text(readme.begin(), readme.end());
  const std::size_t start = text.find("\n## Making icons\n");
  const std::size_t end = text.find("\n## ", start + 1);
  std::vector<std::string> recipes;
  for (const std::string& line : testing::Lines(text.substr(start, end - start))) {
    const std::size_t command = line.find_first_not_of(' ');
    if (command >= 4 && command != std::string::npos) {
      recipes.push_back(line.substr(command));
    }
  }
  return recipes;
}

TEST(MakingIcons, ReadmeRecipesGiveIconsBmpzarnReadsAsTheyAre) {
  const std::vector<std::string> recipes = ReadmeRecipes();
  ASSERT_EQ(recipes.size(), 4u);  // prepare, ImageMagick, netpbm, Pillow
  const Drawing drawing = Pattern(kIconWidth, kIconHeight);
  const std::string zarnfontFolder = fs::path(ZARNFONT_PATH).parent_path().string();
  for (const std::string& recipe : recipes) {
    const TempDir dir;
    testing::WriteFile(dir / "in.pbm", Pbm(drawing));
    ASSERT_EQ(RunTool(dir.path(), {"/usr/bin/convert", "in.pbm", "drawing.png"}).exitStatus, 0);
    fs::remove(dir / "in.pbm");
    // Debian's own tools, and zarnfont as installed.
    const auto run = RunTool(
        dir.path(),
        {"/usr/bin/env", "PATH=" + zarnfontFolder + ":/usr/bin:/bin", "/bin/sh", "-c", recipe});
    ASSERT_EQ(run.exitStatus, 0) << recipe << ": " << run.standardError;
    std::vector<fs::path> icons;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      if (entry.path().extension() == ".bmp") {
        icons.push_back(entry.path());
      }
    }
    ASSERT_EQ(icons.size(), 1u) << recipe;
    const auto check = RunZarnfont(dir.path(), {"check"});
    EXPECT_EQ(check.exitStatus, 0) << recipe << ": " << check.standardOutput;
    ExpectConvertsTo(icons.front(), Expected(drawing, "scale", true), recipe);
  }
}

TEST(ZarnfontPrepare, IsInTheHelpAndItsMistakesGiveOneLineAndStatusTwo) {
  const TempDir dir;
  const auto help = RunZarnfont(dir.path(), {"--help"});
  EXPECT_NE(help.standardOutput.find("\n  prepare "), std::string::npos) << help.standardOutput;
  const auto own = RunZarnfont(dir.path(), {"prepare", "--help"});
  EXPECT_EQ(own.exitStatus, 0);
  EXPECT_NE(own.standardOutput.find("--sheet"), std::string::npos);
  EXPECT_NE(own.standardOutput.find("Never writes over a picture it reads"), std::string::npos);
  testing::WriteFile(dir / "a.pbm", Pbm(Pattern(8, 9)));
  const std::vector<std::vector<std::string>> cases = {
      {"prepare"},
      {"prepare", "--sheet", "4by3", "a.pbm"},
      {"prepare", "--sheet", "0x3", "a.pbm"},
      {"prepare", "--sheet", "10x10", "a.pbm"},  // more than 99 cells
      {"prepare", "--threshold", "101", "a.pbm"},
      {"prepare", "--threshold", "0x3", "a.pbm"},   // percent in decimal: no hexadecimal
      {"prepare", "--threshold", "0144", "a.pbm"},  // 144, never octal 100
      {"prepare", "--lit", "bright", "a.pbm"},
      {"prepare", "--fit", "stretch", "a.pbm"},
  };
  for (const auto& arguments : cases) {
    const auto result = RunZarnfont(dir.path(), arguments);
    EXPECT_EQ(result.exitStatus, 2) << arguments.back();
    EXPECT_EQ(testing::Lines(result.standardError).size(), 1u) << result.standardError;
  }
  EXPECT_FALSE(fs::exists(dir / "a.bmp"));
}

// A disk that holds two icons and not a third: the run stops at the third with the disk's
// error, and the first two are whole.
TEST(ZarnfontPrepare, DiskFullPartWayLeavesTheFinishedIconsWholeAndNoPartialFile) {
  const TempDir base;
  const testing::Tmpfs disk(base / "disk", "size=64k,mode=0755");
  if (!disk.mounted()) {
    GTEST_SKIP() << "cannot mount a tmpfs here (" << disk.failure() << ")";
  }
  const TempDir pictures;
  for (const char* name : {"a.pbm", "b.pbm", "c.pbm"}) {
    testing::WriteFile(pictures / name, Pbm(Pattern(kIconWidth, kIconHeight)));
  }
  struct statvfs info {};
  ASSERT_EQ(statvfs(disk.path().c_str(), &info), 0);
  testing::WriteFile(disk.path() / "filler",
                     std::vector<std::uint8_t>((info.f_bavail - 2) * info.f_bsize, 0xEE));
  const auto run = RunZarnfont(
      pictures.path(), {"prepare", "--into", disk.path().string(), "a.pbm", "b.pbm", "c.pbm"});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(testing::Lines(run.standardOutput).size(), 2u) << run.standardOutput;
  EXPECT_EQ(run.standardError, "zarnfont: " + (disk.path() / "c.bmp").string() + ": Disk full\n");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(disk.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.bmp", "b.bmp", "filler"}));
  for (const char* name : {"a.bmp", "b.bmp"}) {
    ExpectConvertsTo(disk.path() / name, Expected(Pattern(kIconWidth, kIconHeight), "scale", true),
                     name);
  }
}

// A PNG of the given size: signature, a header chunk with its checksum, no pixels.
Bytes PngHeaderOnly(std::uint32_t width, std::uint32_t height) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  const auto append32 = [&png](std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
      png.push_back(static_cast<std::uint8_t>(value >> shift));
    }
  };
  append32(width);
  append32(height);
  for (const std::uint8_t field : {8, 0, 0, 0, 0}) {  // 8-bit grey, not interlaced
    png.push_back(field);
  }
  append32(static_cast<std::uint32_t>(crc32(0, png.data() + 12, 17)));
  return png;
}

TEST(ZarnfontPrepare, RefusesWithTheNameAndOneLineAndWritesNothingForIt) {
  const TempDir dir;
  testing::WriteFile(dir / "in.pbm", Pbm(Pattern(kIconWidth, kIconHeight)));
  for (const char* file : {"good.png", "good.jpg"}) {
    ASSERT_EQ(RunTool(dir.path(), {"/usr/bin/convert", "in.pbm", file}).exitStatus, 0);
  }
  Bytes damaged = testing::ReadFile(dir / "good.png");
  damaged[damaged.size() - 20] ^= 0x10;  // in the pixel data
  testing::WriteFile(dir / "damaged.png", damaged);
  Bytes truncated = testing::ReadFile(dir / "good.jpg");
  truncated.resize(truncated.size() * 2 / 3);
  testing::WriteFile(dir / "truncated.jpg", truncated);
  testing::WriteFile(dir / "notes.txt", "an icon, in words\n");
  testing::WriteFile(dir / "huge.png", PngHeaderOnly(100000, 100000));
  testing::WriteFile(dir / "taken.bmp", "kept");
  fs::copy_file(dir / "good.png", dir / "taken.png");
  fs::copy_file(dir / "good.png", dir / "self.bmp");  // a PNG under the output's name

  struct Case {
    std::vector<std::string> arguments;  // after "prepare"
    std::string complaint;               // the whole line on standard error
  };
  const std::vector<Case> cases = {
      {{"damaged.png"}, "zarnfont: damaged.png: a damaged PNG (a chunk fails its checksum)"},
      {{"truncated.jpg"}, "zarnfont: truncated.jpg: a JPEG cut short"},
      {{"notes.txt"}, "zarnfont: notes.txt: not a PNG, BMP, GIF, PNM or JPEG picture"},
      {{"huge.png"},
       "zarnfont: huge.png: 100000 x 100000 pixels, larger than the 8192 x 8192 taken"},
      {{"missing.png"}, "zarnfont: missing.png: no such file"},
      {{"taken.png"}, "zarnfont: taken.bmp: exists already (--force replaces it)"},
      {{"self.bmp"},
       "zarnfont: self.bmp: is one of the pictures read: never written over "
       "(--into DIR writes elsewhere)"},
      {{"--force", "self.bmp"},
       "zarnfont: self.bmp: is one of the pictures read: never written "
       "over (--into DIR writes elsewhere)"},
      {{"--force", "--into", "./", "self.bmp"},
       "zarnfont: ./self.bmp: is one of the pictures read: never written over (--into DIR "
       "writes elsewhere)"},
      {{"--fit", "pad", "huge.png"},
       "zarnfont: huge.png: 100000 x 100000 pixels, larger than the 8192 x 8192 taken"},
  };
  std::map<std::string, Bytes> before;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    before[entry.path().filename().string()] = testing::ReadFile(entry.path());
  }
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"prepare"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const auto run = RunZarnfont(dir.path(), arguments);
    EXPECT_EQ(run.exitStatus, 1) << c.complaint;
    EXPECT_EQ(run.standardError, c.complaint + "\n");
    EXPECT_EQ(run.standardOutput, "");
    std::map<std::string, Bytes> after;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      after[entry.path().filename().string()] = testing::ReadFile(entry.path());
    }
    EXPECT_EQ(after, before) << c.complaint;
  }

  // The good picture beside refused ones still gives its icon, and the run says 1.
  const auto mixed = RunZarnfont(dir.path(), {"prepare", "notes.txt", "good.png", "huge.png"});
  EXPECT_EQ(mixed.exitStatus, 1);
  EXPECT_EQ(testing::Lines(mixed.standardError).size(), 2u) << mixed.standardError;
  EXPECT_EQ(mixed.standardOutput.find("good.bmp: scale, "), 0u) << mixed.standardOutput;
  EXPECT_TRUE(fs::exists(dir / "good.bmp"));
}

}  // namespace
}  // namespace zarn
