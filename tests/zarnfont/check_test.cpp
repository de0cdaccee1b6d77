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
#include "zarnfont/zarnfont_run.h"

namespace zarn {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::BmpFields;
using testing::RunZarnfont;
using testing::TempDir;

Bytes Icon(BmpFields fields = {}, std::size_t pixelBytes = 576) {
  return testing::BuildBmp(fields, Bytes(pixelBytes, 0x5A));
}

BmpFields Sized(std::uint32_t width, std::uint32_t height) {
  BmpFields fields;
  fields.width = width;
  fields.height = height;
  return fields;
}

Bytes WithField(Bytes bytes, std::size_t offset, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) {
    bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
  return bytes;
}

struct Fixture {
  const char* name;
  Bytes bytes;
  const char* verdict;  // after "<host name>: "
  const char* warning;  // "" for none
  int status;
};

std::vector<Fixture> Fixtures() {
  BmpFields negative;
  negative.palette = {0x00FFFFFFu, 0x00000000u};
  BmpFields v4;
  v4.infoSize = 108;
  BmpFields v5;
  v5.infoSize = 124;
  BmpFields colours;
  colours.bitsPerPixel = 4;
  BmpFields lowerCase;
  lowerCase.signature = {'b', 'm'};
  BmpFields offset;
  offset.pixelOffset = 130;
  const Bytes appleDouble = {0x00, 0x05, 0x16, 0x07, 0x00, 0x02, 0x00, 0x00, 'M', 'a', 'c'};
  const Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
  return {
      {"good.bmp", Icon(), "converted", "", 0},
      {"negative.bmp", Icon(negative), "converted",
       "the palette draws index 0 lighter than index 1, so the icon will be stored in negative", 1},
      {"small.bmp", Icon(Sized(48, 48), 384), "converted",
       "the size is 48 x 48, not 64 x 72: bmpzarn takes rows of 6 bytes where the file's rows "
       "are 8 bytes, so the picture lands sheared; padded: rows 48 to 71 stay unlit",
       1},
      {"large.bmp", Icon(Sized(100, 100), 1600), "converted",
       "lands sheared; cut: only its top 72 rows land", 1},
      {"narrow.bmp", Icon(Sized(32, 72), 288), "converted",
       "not 64 x 72: padded: columns 32 to 63 stay unlit", 1},
      {"topdown.bmp", Icon(Sized(64, static_cast<std::uint32_t>(-72))), "converted",
       "the height is negative (-72: rows stored top-down): no row is taken, the icon lands as "
       "a blank slot",
       1},
      {"offset.bmp", Icon(offset), "converted",
       "the pixel data starts at byte 130, not 62: bmpzarn takes the rows from byte 62", 1},
      {"rle.bmp", WithField(Icon(), 30, 1), "converted", "compression is set (1)", 1},
      {"short.bmp", Icon({}, 100), "converted", "the file ends inside its pixel rows", 1},
      {"v4.bmp", Icon(v4), "refused: I can only process Window BMP style pictures.",
       "a good BMP, but with a 108-byte (version 4) info header, which bmpzarn refuses", 1},
      {"v5.bmp", Icon(v5), "refused: I can only process Window BMP style pictures.",
       "a 124-byte (version 5) info header", 1},
      {"._good.bmp", appleDouble, "refused: I can only process Window BMP style pictures.",
       "a \"._\" companion file (a Mac's file metadata), not a picture at all", 1},
      {"photo.bmp", png, "refused: I can only process Window BMP style pictures.",
       "not a BMP file but a PNG picture", 1},
      {"lower.bmp", Icon(lowerCase), "refused: I can only load BMP files.", "not a picture at all",
       1},
      {"colours.bmp", Icon(colours), "refused: I can only process 2 color (B/W) images.", "", 1},
  };
}

TEST(ZarnfontCheck, EachFixtureGetsItsVerdictAndWarning) {
  for (const Fixture& fixture : Fixtures()) {
    const TempDir dir;
    testing::WriteFile(dir / fixture.name, fixture.bytes);
    const auto result = RunZarnfont(dir.path(), {"check"});
    const std::string& out = result.standardOutput;
    EXPECT_EQ(result.exitStatus, fixture.status) << fixture.name << "\n" << out;
    EXPECT_NE(out.find(std::string(fixture.name) + ": " + fixture.verdict + "\n"),
              std::string::npos)
        << fixture.name << "\n"
        << out;
    const std::string warningStart = std::string("warning: ") + fixture.name + ": ";
    if (*fixture.warning == '\0') {
      EXPECT_EQ(out.find("warning:"), std::string::npos) << fixture.name << "\n" << out;
    } else {
      const std::size_t at = out.find(warningStart);
      ASSERT_NE(at, std::string::npos) << fixture.name << "\n" << out;
      EXPECT_NE(out.find(fixture.warning, at), std::string::npos) << fixture.name << "\n" << out;
    }
  }
}

TEST(ZarnfontCheck, SamplesInSlotOrderWithDosNamesAndNoWarning) {
  const TempDir dir;
  testing::CopySamples(dir.path());
  const auto result = RunZarnfont(dir.path(), {"check", dir.path().string()});
  EXPECT_EQ(result.exitStatus, 1);  // the sixteen-colour sample is refused
  const std::vector<std::string> lines = testing::Lines(result.standardOutput);
  ASSERT_EQ(lines.size(), 10u) << result.standardOutput;
  EXPECT_EQ(lines[0], " 1  CHECKERS.BMP  checkers.bmp: converted");
  EXPECT_EQ(lines[4],
            " 5  SIXTEE~1.BMP  sixteen-colours.bmp: refused: I can only process 2 color (B/W) "
            "images.");
  EXPECT_EQ(lines[9],
            "bmpzarn would convert 8 of 9 icons (1 refused) and write ZarnBig.fnt and "
            "ZarnSmal.fnt");
}

// A file name is outside input: it never reaches the user's terminal as a control sequence.
TEST(ZarnfontCheck, NamesWithControlCharactersAreShownSafely) {
  const TempDir dir;
  testing::WriteFile(dir / "evil\x1b[2J.bmp", Icon());
  const auto result = RunZarnfont(dir.path(), {"check"});
  EXPECT_EQ(result.standardOutput.find('\x1b'), std::string::npos) << result.standardOutput;
  EXPECT_NE(result.standardOutput.find("evil\\x1B[2J.bmp: converted"), std::string::npos)
      << result.standardOutput;
}

TEST(ZarnfontCheck, MoreThanTwelveEndsAtTheThirteenth) {
  const TempDir dir;
  for (int i = 0; i < 13; ++i) {
    testing::WriteFile(dir / ("i" + std::to_string(10 + i) + ".bmp"), Icon());
  }
  testing::WriteFile(dir / "i23.bmp", {0x00, 0x05, 0x16, 0x07});  // not a picture
  const auto result = RunZarnfont(dir.path(), {"check"});
  EXPECT_EQ(result.exitStatus, 5);
  const std::string& out = result.standardOutput;
  EXPECT_NE(out.find("12  I21.BMP       i21.bmp: converted\n"), std::string::npos) << out;
  EXPECT_NE(out.find("13  I22.BMP       i22.bmp: fatal: Illegal function call (the run ends "
                     "here and no font file is written), after converted\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("14  I23.BMP       i23.bmp: not reached\n"), std::string::npos);
  EXPECT_NE(out.find("warning: i23.bmp: not a picture at all"), std::string::npos);
  EXPECT_NE(out.find("warning: more than twelve icons (14): i22.bmp ends the run with \"Illegal "
                     "function call\", never reaching i23.bmp; no font file will be written\n"),
            std::string::npos)
      << out;
}

// The run ends at the first fatal verdict: nothing after it says the run ends elsewhere.
TEST(ZarnfontCheck, AfterAnEarlyFatalVerdictNoLineNamesALaterEnd) {
  const passwd* nobody = getpwnam("nobody");
  if (geteuid() != 0 || nobody == nullptr || nobody->pw_uid == 0) {
    GTEST_SKIP() << "needs root to run zarnfont as the user nobody";
  }
  const TempDir base;
  ASSERT_EQ(chmod(base.path().c_str(), 0755), 0);
  const fs::path dir = base / "icons";
  fs::create_directory(dir);
  for (int i = 0; i < 13; ++i) {
    testing::WriteFile(dir / ("i" + std::to_string(10 + i) + ".bmp"), Icon());
  }
  ASSERT_EQ(chmod((dir / "i11.bmp").c_str(), 0), 0);  // unreadable for nobody
  const fs::path companion = base / "zarnfont";
  fs::copy_file(ZARNFONT_PATH, companion);
  testing::ProcessOptions options;
  options.program = companion.string();
  options.arguments = {"check"};
  options.userId = nobody->pw_uid;
  options.groupId = nobody->pw_gid;
  const auto result = testing::RunBmpzarn(dir, options);
  if (result.exitStatus == testing::kChildCannotEnterDirectory) {
    GTEST_SKIP() << "nobody cannot reach the temporary directory";
  }
  const std::string& out = result.standardOutput;
  EXPECT_EQ(result.exitStatus, 75) << out << result.standardError;
  EXPECT_NE(out.find(" 2  I11.BMP       i11.bmp: fatal: Path/File access error"), std::string::npos)
      << out;
  EXPECT_NE(out.find("13  I22.BMP       i22.bmp: not reached\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("Illegal function call"), std::string::npos) << out;
  EXPECT_NE(out.find("bmpzarn would end with \"Path/File access error\" (exit status 75)"),
            std::string::npos)
      << out;
}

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
  ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
  const auto result = RunZarnfont(dir.path(), {"check"});
  chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_NE(result.standardOutput.find("._circle.bmp: refused"), std::string::npos);
  EXPECT_EQ(Snapshot(dir.path()), before);
}

TEST(ZarnfontCheck, FileRemovedAfterTheListingIsJudgedEmptyAndNotCreated) {
  const TempDir dir;
  testing::WriteFile(dir / "a.bmp", Icon());
  testing::WriteFile(dir / "b.bmp", Icon());
  const testing::ScopedWorkingDirectory inDir(dir.path());
  const auto names = std::make_unique<IconNameList>();
  DosDirectory directory;
  const std::int16_t count = CollectIconNames(*names, directory);
  SortIconNames(*names, count);
  fs::remove(dir / "a.bmp");

  const std::vector<zarnfont::IconReport> reports = zarnfont::JudgeIcons(*names, count, directory);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].verdict, "refused: I can only process Window BMP style pictures.");
  ASSERT_FALSE(reports[0].warnings.empty());
  EXPECT_NE(reports[0].warnings[0].find("gone since the listing"), std::string::npos);
  EXPECT_EQ(reports[1].verdict, "converted");
  EXPECT_FALSE(fs::exists(dir / "a.bmp"));
}

}  // namespace
}  // namespace zarn
