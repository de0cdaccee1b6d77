// zarnfont check: the converter's verdicts and the companion's warnings on one fixture each,
// exit statuses, and a check that writes and creates nothing.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>

#include "conversion/icon_discovery.h"
#include "support/bmp_builder.h"
#include "zarnfont/check_command.h"
#include "zarnfont/landed_icon.h"
#include "zarnfont/zarnfont_run.h"

namespace zarn {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::BmpFields;
using testing::RunZarnfont;
using testing::TempDir;

// The default 576 pixel bytes are 72 rows of 8 bytes, a full 64 x 72 icon. The fill 0x5A has four
// of its eight bits set, so exactly half the pixels (2304 of 4608) are lit, which is not yet "more
// than half". Its last bit is clear, so a picture 63 pixels wide has no set bit in its row
// padding. Another fill could bring a second warning into fixtures meant to show one or none.
Bytes Icon(BmpFields fields = {}, std::size_t pixelBytes = 576) {
  return testing::BuildBmp(fields, Bytes(pixelBytes, 0x5A));
}

// A top-down height is passed as its 32-bit two's complement pattern: -72 becomes 0xFFFFFFB8. The
// pixel bytes do not follow from the size, so the caller passes a count that fits it.
BmpFields Sized(std::uint32_t width, std::uint32_t height) {
  BmpFields fields;
  fields.width = width;
  fields.height = height;
  return fields;
}

// Overwrites four bytes, lowest first, as BMP stores its numbers: value 1 at offset 30 puts 01 00
// 00 00 into the compression field. The bytes come in by value, so the caller's own copy is
// unchanged. The offset is not checked: offset + 4 must not go past the end.
Bytes WithField(Bytes bytes, std::size_t offset, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) {
    bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
  return bytes;
}

// One file and what check must say of it. The verdict has to match up to the end of its line,
// while the warning may be any fragment of the text after "warning: <name>: "; a fragment ending
// in a newline also pins where the advice stops.
struct Fixture {
  const char* name;
  Bytes bytes;
  const char* verdict;  // after "<host name>: "
  const char* warning;  // "" for none
  // In this table 0 goes with no warning and 1 with a warning, even where the verdict is
  // "converted".
  int status;
};

// Each entry is checked in a directory of its own, so the order of the entries and names that
// would clash in DOS form do not matter.
std::vector<Fixture> Fixtures() {
  BmpFields negative;
  // Index 0 is white and index 1 black, so set bits stand for the dark parts. That turns the
  // advice round: the same overlit picture gets plain prepare with the default palette, but --lit
  // light with this one.
  negative.palette = {0x00FFFFFFu, 0x00000000u};
  BmpFields greys;
  // Neither colour is black or white, so the warning has to speak of the lighter and the darker
  // colour instead.
  greys.palette = {0x00404040u, 0x00C0C0C0u};
  BmpFields v4;
  v4.infoSize = 108;
  BmpFields v5;
  v5.infoSize = 124;
  // Copied from v5 so that two reasons for refusal meet in one file: the long header and 24 bits a
  // pixel. The warning must name both.
  BmpFields v5Colours = v5;
  v5Colours.bitsPerPixel = 24;
  BmpFields colours;
  colours.bitsPerPixel = 4;
  BmpFields lowerCase;
  lowerCase.signature = {'b', 'm'};
  BmpFields offset;
  // The pixel rows normally follow the 14-byte file header, the 40-byte info header and two 4-byte
  // palette entries: 14 + 40 + 8 = 62. A header that says 130 disagrees with that.
  offset.pixelOffset = 130;
  const Bytes appleDouble = {0x00, 0x05, 0x16, 0x07, 0x00, 0x02, 0x00, 0x00, 'M', 'a', 'c'};
  const Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
  // Pixel counts follow BMP's rule that rows are padded to 4 bytes: 48 pixels need 6 bytes, stored
  // as 8, times 48 rows is 384; 100 pixels need 13, stored as 16, times 100 is 1600; 32 pixels
  // take 4, times 72 is 288. In lit.bmp 0xFE has seven bits set, so 576 x 7 = 4032 pixels are lit.
  // In padding.bmp 0x01 sets the last bit of each byte, which puts one lit pixel in column 63 of
  // each of the 72 rows.
  return {
      {"good.bmp", Icon(), "converted", "", 0},
      // Black ink on white with the ink in index 1 (as ImageMagick's -monochrome writes it):
      // the ink lands lit, as prepare's default would make it.
      {"negative.bmp", Icon(negative), "converted", "", 0},
      {"lit.bmp", testing::BuildBmp({}, Bytes(576, 0xFE)), "converted",
       "more than half of the icon will be lit (4032 of 4608 pixels): the parts of your picture "
       "drawn in white will be lit and those in black unlit, so the icon will show inverted; to "
       "light the dark parts instead: zarnfont prepare --into mended lit.bmp, then move "
       "mended/lit.bmp over lit.bmp\n",
       1},
      {"lit dark.bmp", testing::BuildBmp(negative, Bytes(576, 0xFF)), "converted",
       "the parts of your picture drawn in black will be lit and those in white unlit, so the "
       "icon will show inverted; to light the light parts instead: zarnfont prepare --lit light "
       "--into mended 'lit dark.bmp', then move 'mended/lit dark.bmp' over 'lit dark.bmp'\n",
       1},
      {"grey.bmp", testing::BuildBmp(greys, Bytes(576, 0xFE)), "converted",
       "drawn in the lighter colour will be lit and those in the darker colour unlit", 1},
      {"small.bmp", Icon(Sized(48, 48), 384), "converted",
       "the size is 48 x 48, not 64 x 72: bmpzarn takes rows of 6 bytes where the file's rows "
       "are 8 bytes, so the picture lands sheared; padded: rows 48 to 71 stay unlit",
       1},
      {"large.bmp", Icon(Sized(100, 100), 1600), "converted",
       "lands sheared; cut: only its top 72 rows land", 1},
      {"narrow.bmp", Icon(Sized(32, 72), 288), "converted",
       "not 64 x 72: padded: columns 32 to 63 stay unlit", 1},
      {"clear.bmp", Icon(Sized(63, 72)), "converted",
       "not 64 x 72: padded: columns 63 to 63 stay unlit", 1},
      // The row padding is copied with the row: its set bits land lit.
      {"padding.bmp", testing::BuildBmp(Sized(63, 72), Bytes(576, 0x01)), "converted",
       "the size is 63 x 72, not 64 x 72: columns 63 to 63 lie outside the picture, yet 72 of "
       "their pixels land lit (bmpzarn copies every bit of the bytes it takes); mend it with: "
       "zarnfont prepare --into mended padding.bmp, then move mended/padding.bmp over "
       "padding.bmp\n",
       1},
      {"topdown.bmp", Icon(Sized(64, static_cast<std::uint32_t>(-72))), "converted",
       "the height is negative (-72: rows stored top-down): no row is taken, the icon lands as "
       "a blank slot; mend it with: zarnfont prepare --into mended topdown.bmp, then move "
       "mended/topdown.bmp over topdown.bmp\n",
       1},
      {"offset.bmp", Icon(offset), "converted",
       "the file header puts the pixel rows at byte 130, but bmpzarn takes them from byte 62", 1},
      {"rle.bmp", WithField(Icon(), 30, 1), "converted", "compression is set (1)", 1},
      {"short.bmp", Icon({}, 100), "converted", "the file ends inside its pixel rows", 1},
      {"v4.bmp", Icon(v4), "refused: I can only process Window BMP style pictures.",
       "a two-colour BMP, but with a 108-byte (version 4) info header, which bmpzarn refuses: it "
       "reads only the 40-byte header; mend it with: zarnfont prepare --into mended v4.bmp, then "
       "move mended/v4.bmp over v4.bmp\n",
       1},
      {"v5.bmp", Icon(v5), "refused: I can only process Window BMP style pictures.",
       "a 124-byte (version 5) info header", 1},
      // Refused for its header, and a 40-byte header would not save it: no advice to resave.
      {"v5-24.bmp", Icon(v5Colours), "refused: I can only process Window BMP style pictures.",
       "a BMP with a 124-byte (version 5) info header and 24 bits a pixel: bmpzarn refuses any "
       "header but the 40-byte one, and with that header it would still refuse more than one bit "
       "a pixel; mend it with: zarnfont prepare --into mended v5-24.bmp, then move "
       "mended/v5-24.bmp over v5-24.bmp\n",
       1},
      {"._good.bmp", appleDouble, "refused: I can only process Window BMP style pictures.",
       "a \"._\" companion file (a Mac's file metadata), not a picture at all", 1},
      {"photo.bmp", png, "refused: I can only process Window BMP style pictures.",
       "not a BMP file but a PNG picture, which bmpzarn refuses; mend it with: zarnfont prepare "
       "--into mended photo.bmp, then move mended/photo.bmp over photo.bmp\n",
       1},
      {"lower.bmp", Icon(lowerCase), "refused: I can only load BMP files.",
       "not a BMP file: it does not start with \"BM\", and bmpzarn refuses it\n", 1},
      // A picture all the same, as netpbm writes it, and one that prepare reads.
      {"netpbm.bmp", Bytes{'P', '4', '\n', '6', '4', ' ', '7', '2', '\n', 0xFF},
       "refused: I can only process Window BMP style pictures.",
       "not a BMP file but a netpbm (PNM) picture, which bmpzarn refuses; mend it with: zarnfont "
       "prepare --into mended netpbm.bmp, then move mended/netpbm.bmp over netpbm.bmp\n",
       1},
      {"colours.bmp", Icon(colours), "refused: I can only process 2 color (B/W) images.",
       "a BMP of 4 bits a pixel: bmpzarn takes only two-colour pictures of one bit a pixel; mend "
       "it with: zarnfont prepare --into mended colours.bmp, then move mended/colours.bmp over "
       "colours.bmp\n",
       1},
      // prepare names its output NAME.bmp; a name that starts with "-" is no option to it.
      {"-CAPS.BMP", Icon(colours), "refused: I can only process 2 color (B/W) images.",
       "; mend it with: zarnfont prepare --into mended ./-CAPS.BMP, then move mended/-CAPS.bmp "
       "over ./-CAPS.BMP\n",
       1},
  };
}

// A fresh directory for each fixture means that all the output is about one file, so a stray
// "warning:" can be looked for in the whole text.
TEST(ZarnfontCheck, EachFixtureGetsItsVerdictAndWarning) {
  for (const Fixture& fixture : Fixtures()) {
    const TempDir dir;
    testing::WriteFile(dir / fixture.name, fixture.bytes);
    const auto result = RunZarnfont(dir.path(), {"check"});
    const std::string& out = result.standardOutput;
    EXPECT_EQ(result.exitStatus, fixture.status) << fixture.name << "\n" << out;
    // The newline is part of the searched text: a verdict with anything added after it on the line
    // fails.
    EXPECT_NE(out.find(std::string(fixture.name) + ": " + fixture.verdict + "\n"),
              std::string::npos)
        << fixture.name << "\n"
        << out;
    const std::string warningStart = std::string("warning: ") + fixture.name + ": ";
    if (*fixture.warning == '\0') {
      EXPECT_EQ(out.find("warning:"), std::string::npos) << fixture.name << "\n" << out;
    } else {
      // The position is asserted before it is used as the starting point of the next search.
      // ASSERT leaves the whole test, so the fixtures after a failing one are not run, whereas a
      // failed EXPECT lets the loop go on.
      const std::size_t at = out.find(warningStart);
      ASSERT_NE(at, std::string::npos) << fixture.name << "\n" << out;
      // Searching from the warning's start keeps a match in the verdict lines above it from
      // counting.
      EXPECT_NE(out.find(fixture.warning, at), std::string::npos) << fixture.name << "\n" << out;
    }
  }
}

// Runs on the sample set itself, so adding, removing or renaming a sample changes the slots, the
// line count and the totals expected here.
TEST(ZarnfontCheck, SamplesInSlotOrderWithDosNames) {
  const TempDir dir;
  testing::CopySamples(dir.path());
  const auto result = RunZarnfont(dir.path(), {"check", dir.path().string()});
  EXPECT_EQ(result.exitStatus, 1);  // the sixteen-colour sample is refused
  const std::vector<std::string> lines = testing::Lines(result.standardOutput);
  // Nine icon lines, one warning and the summary make 11. The size is asserted because the checks
  // below index up to lines[10].
  ASSERT_EQ(lines.size(), 11u) << result.standardOutput;
  EXPECT_EQ(lines[0], " 1  CHECKERS.BMP  checkers.bmp: converted");
  EXPECT_EQ(lines[4],
            " 5  SIXTEE~1.BMP  sixteen-colours.bmp: refused: I can only process 2 color (B/W) "
            "images.");
  // The advice's paths start in the directory named to check.
  const std::string at = dir.path().string() + "/";
  // The directory was named in full on the command line, so each path in the advice, the mended
  // directory's too, must carry it as a prefix; the fixtures that run a bare "check" get relative
  // paths.
  EXPECT_EQ(lines[9],
            "warning: sixteen-colours.bmp: a BMP of 4 bits a pixel: bmpzarn takes only two-colour "
            "pictures of one bit a pixel; mend it with: zarnfont prepare --into " +
                at + "mended " + at + "sixteen-colours.bmp, then move " + at +
                "mended/sixteen-colours.bmp over " + at + "sixteen-colours.bmp");
  EXPECT_EQ(lines[10],
            "bmpzarn would convert 8 of 9 icons (1 refused) and write ZarnBig.fnt and "
            "ZarnSmal.fnt");
}

// A picture that differs from the others by its first byte and is less than half lit.
Bytes Numbered(std::uint8_t n) {
  // 575 bytes of 0x5A light 2300 pixels, and the first byte adds as many as n has set bits. The
  // values used here, 1 to 12, have at most three, so at most 2303 of 4608 are lit. An n with five
  // or more set bits would pass half and bring the overlit warning.
  Bytes pixels(576, 0x5A);
  pixels[0] = n;
  return testing::BuildBmp({}, pixels);
}

// Sets of icons that convert cleanly one by one, yet give a font the user did not mean.
TEST(ZarnfontCheck, SetsThatLandOtherwiseThanMeantAreNamed) {
  // An empty warning also means exit status 0 and no "warning:" anywhere; any other text means
  // exit status 1.
  struct SetCase {
    std::vector<std::pair<std::string, Bytes>> files;
    const char* warning;  // "" for none
  };
  // Both sets hold the same twelve pictures and differ only in how the names are numbered, so the
  // sort warning in one and its absence in the other come from the names alone. Twelve is also the
  // largest set that does not end the run.
  std::vector<std::pair<std::string, Bytes>> textOrder;
  std::vector<std::pair<std::string, Bytes>> padded;
  for (std::uint8_t i = 1; i <= 12; ++i) {
    textOrder.emplace_back("icon" + std::to_string(i) + ".bmp", Numbered(i));
    // Padding to two digits makes text order and number order agree: icon02 sorts before icon10,
    // whereas icon10 sorts before icon2.
    padded.emplace_back((i < 10 ? "icon0" : "icon") + std::to_string(i) + ".bmp", Numbered(i));
  }
  const std::vector<SetCase> cases = {
      {textOrder,
       "warning: icon1.bmp to icon12.bmp sort as text, not as numbers: they land in the order 1, "
       "10, 11, 12, 2, 3, 4, 5, 6, 7, 8, 9; number them 01 to 12\n"},
      {padded, ""},
      {{{"a.bmp", Numbered(1)}, {"b.bmp", Numbered(2)}, {"c.bmp", Numbered(1)}},
       "warning: a.bmp and c.bmp land the same picture in slots 1 and 3: the font shows it more "
       "than once; keep one of them\n"},
      {{{"a.bmp", Numbered(1)}, {"b.bmp", Numbered(1)}, {"c.bmp", Numbered(1)}},
       "warning: a.bmp, b.bmp and c.bmp land the same picture in slots 1, 2 and 3: the font shows "
       "it more than once; keep one of them\n"},
      // Blank slots are no picture twice over.
      {{{"a.bmp", testing::BuildBmp({}, Bytes(576, 0))},
        {"b.bmp", testing::BuildBmp({}, Bytes(576, 0))}},
       ""},
      {{{"circle.bmp", Numbered(1)}, {"ICON01.BMP", Numbered(2)}, {"ICON02.BMP", Numbered(3)}},
       "warning: ICON01.BMP and ICON02.BMP are named like zarnfont extract's output, beside 1 "
       "other icon: bmpzarn converts them all, each in a slot of its own, so the other icons "
       "move to other slots (and past twelve the run ends); move the extracted files to a "
       "directory of their own\n"},
      {{{"ICON01.BMP", Numbered(2)}, {"ICON02.BMP", Numbered(3)}}, ""},
      // Numbered as the sort warning advises, in the user's own letters: not extract's names,
      // which are upper case and run from 01 to 12 only.
      {{{"icon01.bmp", Numbered(1)},
        {"icon02.bmp", Numbered(2)},
        {"ICON13.BMP", Numbered(3)},
        {"logo.bmp", Numbered(4)}},
       ""},
  };
  for (const SetCase& c : cases) {
    const TempDir dir;
    for (const auto& [name, bytes] : c.files) {
      testing::WriteFile(dir / name, bytes);
    }
    const auto result = RunZarnfont(dir.path(), {"check"});
    const std::string& out = result.standardOutput;
    if (*c.warning == '\0') {
      EXPECT_EQ(out.find("warning:"), std::string::npos) << out;
      EXPECT_EQ(result.exitStatus, 0) << out;
    } else {
      // Each expected text runs from "warning: " to the newline, so the full line is compared.
      // Further warnings beside it would not fail the case.
      EXPECT_NE(out.find(c.warning), std::string::npos) << out;
      EXPECT_EQ(result.exitStatus, 1) << out;
    }
  }
}

// What check works out for a slot is what the converter puts there, byte for byte: rows that
// run past the screen line, rows past 200, a file that ends early, a blank top-down picture.
TEST(ZarnfontCheck, LandedPixelsAreTheConvertersSlot) {
  // Large enough for the widest case, 1000 pixels or 125 bytes a row for 90 rows; the other cases
  // take a piece from its start or pass it whole.
  Bytes varied(125 * 90);
  for (std::size_t i = 0; i < varied.size(); ++i) {
    // Adding i / 125 shifts each row of 125 bytes against the one before: 125 x 37 + 1 is 4626, or
    // 18 modulo 256. Two rows agree in a column only when 128 rows apart, so within 90 rows a row
    // landing in the wrong place shows as a difference.
    varied[i] = static_cast<std::uint8_t>(i * 37 + i / 125);
  }
  // The tall picture needs 300 rows of 8 bytes, 2400 in all. The one cut short has 300 of its 576
  // bytes, which is 37 full rows and half of the next, so the end falls inside a row.
  const std::vector<std::pair<const char*, Bytes>> files = {
      {"icon", testing::BuildIconBmp(testing::DistinctPicture(9))},
      {"wide rows", testing::BuildBmp(Sized(1000, 90), varied)},
      {"tall", testing::BuildBmp(Sized(64, 300), Bytes(varied.begin(), varied.begin() + 2400))},
      {"cut short", testing::BuildBmp({}, Bytes(varied.begin(), varied.begin() + 300))},
      {"top-down", testing::BuildBmp(Sized(64, static_cast<std::uint32_t>(-72)), varied)},
  };
  for (const auto& [what, bytes] : files) {
    const TempDir dir;
    testing::WriteFile(dir / "a.bmp", bytes);
    // This runs the converter itself, not check; the font it writes is the reference that LandIcon
    // is compared with. Without a successful run there is no font to read.
    ASSERT_EQ(testing::RunProgram(dir.path()).exitStatus, 0) << what;
    const Bytes font = testing::ReadFile(dir / "ZarnBig.fnt");
    // The size is asserted first because the comparison below reads from byte 11 on and takes its
    // length from landed.pixels, not from the font.
    ASSERT_EQ(font.size(), 6967u) << what;
    const zarnfont::LandedIcon landed = zarnfont::LandIcon(bytes, bytes.size());
    // Dereferencing an empty optional is undefined, so a picture that lands nothing stops the test
    // here.
    ASSERT_TRUE(landed.pixels.has_value()) << what;
    // The slot's block: the header, width and height, then 72 rows of 8 bytes.
    EXPECT_TRUE(std::equal(landed.pixels->begin(), landed.pixels->end(), font.begin() + 11))
        << what;
  }
}

// A file name is outside input: it never reaches the user's terminal as a control sequence.
TEST(ZarnfontCheck, NamesWithControlCharactersAreShownSafely) {
  const TempDir dir;
  // The name holds a real escape byte followed by "[2J", the sequence that clears a terminal. The
  // hex escape in the literal ends at "[", which is no hex digit.
  testing::WriteFile(dir / "evil\x1b[2J.bmp", Icon());
  const auto result = RunZarnfont(dir.path(), {"check"});
  EXPECT_EQ(result.standardOutput.find('\x1b'), std::string::npos) << result.standardOutput;
  // The doubled backslash means the output must show four visible characters, \x1B, in place of
  // the single byte.
  EXPECT_NE(result.standardOutput.find("evil\\x1B[2J.bmp: converted"), std::string::npos)
      << result.standardOutput;
}

// The names i10 to i23 sort in number order, so a file's place is its number less 9: i21 is the
// 12th, i22 the 13th and i23 the 14th.
TEST(ZarnfontCheck, MoreThanTwelveEndsAtTheThirteenth) {
  const TempDir dir;
  for (int i = 0; i < 13; ++i) {
    testing::WriteFile(dir / ("i" + std::to_string(10 + i) + ".bmp"), Icon());
  }
  testing::WriteFile(dir / "i23.bmp", {0x00, 0x05, 0x16, 0x07});  // not a picture
  const auto result = RunZarnfont(dir.path(), {"check"});
  // The status is the number of the BASIC error that ends the run: 5 for Illegal function call, as
  // 75 stands for Path/File access error in the next test.
  EXPECT_EQ(result.exitStatus, 5);
  const std::string& out = result.standardOutput;
  EXPECT_NE(out.find("12  I21.BMP       i21.bmp: converted\n"), std::string::npos) << out;
  EXPECT_NE(out.find("13  I22.BMP       i22.bmp: fatal: the run would end with Illegal function "
                     "call at the 13th icon; no font file would be written\n"),
            std::string::npos)
      << out;
  // A file the run would not reach gets no verdict, yet its own warning is still given, as the
  // next check shows.
  EXPECT_NE(out.find("14  I23.BMP       i23.bmp: not reached\n"), std::string::npos);
  EXPECT_NE(out.find("warning: i23.bmp: not a BMP file"), std::string::npos);
  EXPECT_NE(out.find("warning: more than twelve icons (14): i22.bmp ends the run with \"Illegal "
                     "function call\", never reaching i23.bmp; no font file will be written\n"),
            std::string::npos)
      << out;
}

// The run ends at the first fatal verdict: nothing after it says the run ends elsewhere.
TEST(ZarnfontCheck, AfterAnEarlyFatalVerdictNoLineNamesALaterEnd) {
  // getpwnam returns a pointer to storage that a later lookup may overwrite, and the ids are read
  // from it further down; do not put another passwd call in between.
  const passwd* nobody = getpwnam("nobody");
  // Root is needed to start a program under another user id, and another user is needed because
  // file modes do not keep root from reading. A "nobody" with id 0 would be root again.
  if (geteuid() != 0 || nobody == nullptr || nobody->pw_uid == 0) {
    GTEST_SKIP() << "needs root to run zarnfont as the user nobody";
  }
  const TempDir base;
  // The other user has to pass through this directory to reach both the icons and the program.
  ASSERT_EQ(chmod(base.path().c_str(), 0755), 0);
  const fs::path dir = base / "icons";
  fs::create_directory(dir);
  // Thirteen icons again, so that a run without the unreadable file would end at i22; only the
  // earlier error keeps that end from being reported.
  for (int i = 0; i < 13; ++i) {
    testing::WriteFile(dir / ("i" + std::to_string(10 + i) + ".bmp"), Icon());
  }
  ASSERT_EQ(chmod((dir / "i11.bmp").c_str(), 0), 0);  // unreadable for nobody
  // A copy beside the icons, because the build directory may be closed to the other user. It stays
  // outside the icon directory.
  const fs::path companion = base / "zarnfont";
  fs::copy_file(ZARNFONT_PATH, companion);
  testing::ProcessOptions options;
  options.program = companion.string();
  options.arguments = {"check"};
  options.userId = nobody->pw_uid;
  options.groupId = nobody->pw_gid;
  const auto result = testing::RunProgram(dir, options);
  // This status means the child never got as far as running check, so the result says nothing
  // about it and the test is skipped instead of failed.
  if (result.exitStatus == testing::kChildCannotEnterDirectory) {
    GTEST_SKIP() << "nobody cannot reach the temporary directory";
  }
  const std::string& out = result.standardOutput;
  EXPECT_EQ(result.exitStatus, 75) << out << result.standardError;
  EXPECT_NE(out.find(" 2  I11.BMP       i11.bmp: fatal: Path/File access error"), std::string::npos)
      << out;
  EXPECT_NE(out.find("13  I22.BMP       i22.bmp: not reached\n"), std::string::npos) << out;
  // Searched in the whole output, so neither a verdict, a warning nor the summary may still speak
  // of the 13th icon.
  EXPECT_EQ(out.find("Illegal function call"), std::string::npos) << out;
  EXPECT_NE(out.find("bmpzarn would end with \"Path/File access error\" (exit status 75)"),
            std::string::npos)
      << out;
}

// Keyed by file name, so the unspecified order of directory_iterator does not matter. Comparing
// two maps shows files added, removed or altered, and the write time also gives away a file
// rewritten with the same bytes. Subdirectories are not entered.
std::map<std::string, std::pair<Bytes, fs::file_time_type>> Snapshot(const fs::path& dir) {
  std::map<std::string, std::pair<Bytes, fs::file_time_type>> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    files[entry.path().filename().string()] = {testing::ReadFile(entry.path()),
                                               fs::last_write_time(entry.path())};
  }
  return files;
}

TEST(ZarnfontCheck, ReadOnlyDirectoryIsLeftExactlyAsItWas) {
  const TempDir dir;
  testing::CopySamples(dir.path());
  testing::WriteFile(dir / "._circle.bmp", {0x00, 0x05, 0x16, 0x07});
  const auto before = Snapshot(dir.path());
  // Mode 0555 stops an ordinary user from creating files here but does not stop root, so the
  // comparison of snapshots below is what proves the point under either.
  ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
  const auto result = RunZarnfont(dir.path(), {"check"});
  // Write permission is given back before the checks so that the directory's files can be removed
  // again. Nothing between the two chmod calls may leave the test early.
  chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_NE(result.standardOutput.find("._circle.bmp: refused"), std::string::npos);
  EXPECT_EQ(Snapshot(dir.path()), before);
}

// Calls the listing and judging steps directly instead of running the program, because the file
// has to vanish between the two.
TEST(ZarnfontCheck, FileRemovedAfterTheListingIsJudgedEmptyAndNotCreated) {
  const TempDir dir;
  testing::WriteFile(dir / "a.bmp", Icon());
  testing::WriteFile(dir / "b.bmp", Icon());
  // CollectIconNames is given no path, so the current directory decides what it lists. Declared
  // after dir, this object is destroyed first, which ends its hold on the directory before dir
  // goes.
  const testing::ScopedWorkingDirectory inDir(dir.path());
  const auto names = std::make_unique<IconNameList>();
  DosDirectory directory;
  const std::int16_t count = CollectIconNames(*names, directory);
  SortIconNames(*names, count);
  // The names are already collected and sorted, so a.bmp keeps its place as the first of two
  // although the file is gone.
  fs::remove(dir / "a.bmp");

  const std::vector<zarnfont::IconReport> reports = zarnfont::JudgeIcons(*names, count, directory);
  // Asserted because both elements are indexed below; the vanished file must still have its
  // report.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].verdict, "refused: I can only process Window BMP style pictures.");
  ASSERT_FALSE(reports[0].warnings.empty());
  EXPECT_NE(reports[0].warnings[0].find("gone since the listing"), std::string::npos);
  EXPECT_EQ(reports[1].verdict, "converted");
  // Opening a file in a mode that creates it when absent would bring a.bmp back as an empty file;
  // judging must not do that.
  EXPECT_FALSE(fs::exists(dir / "a.bmp"));
}

}  // namespace
}  // namespace zarn
