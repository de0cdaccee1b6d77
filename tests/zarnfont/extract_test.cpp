// zarnfont extract: the round trip through bmpzarn gives byte-identical fonts; the icons go
// where no bmpzarn run takes them in with others, and existing files are kept, unless --force;
// a font bmpzarn could not have made is named.
#include <sys/syscall.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <thread>

#include "support/bmp_builder.h"
#include "support/strace.h"
#include "support/test_volume.h"
#include "zarnfont/zarnfont_run.h"

namespace zarn {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::RunZarnfont;
using testing::TempDir;

// Converts in from, extracts into a fresh directory, converts there, and compares the fonts.
void ExpectRoundTrip(const TempDir& from, const std::string& what) {
  ASSERT_EQ(testing::RunProgram(from.path()).exitStatus, 0) << what;
  const TempDir into;
  const auto extract = RunZarnfont(from.path(), {"extract", "--into", into.path().string()});
  ASSERT_EQ(extract.exitStatus, 0) << what << ": " << extract.standardError;
  EXPECT_EQ(extract.standardOutput.find("note:"), std::string::npos) << extract.standardOutput;
  ASSERT_EQ(testing::RunProgram(into.path()).exitStatus, 0) << what;
  EXPECT_EQ(testing::ReadFile(into / "ZarnBig.fnt"), testing::ReadFile(from / "ZarnBig.fnt"))
      << what;
  EXPECT_EQ(testing::ReadFile(into / "ZarnSmal.fnt"), testing::ReadFile(from / "ZarnSmal.fnt"))
      << what;
}

TEST(ZarnfontExtract, RoundTripOfTheSamplesIsByteIdentical) {
  const TempDir dir;
  testing::CopySamples(dir.path());
  ExpectRoundTrip(dir, "samples");
}

TEST(ZarnfontExtract, RoundTripOfGeneratedSetsWithRefusedFilesBetween) {
  struct Set {
    int icons;
    std::vector<int> refused;  // which of them are text files, refused (blank in a pipe)
  };
  for (const Set& set : {Set{1, {}}, Set{5, {1, 3}}, Set{12, {0, 6, 11}}}) {
    const TempDir dir;
    for (int i = 0; i < set.icons; ++i) {
      const std::string name = "icon" + std::to_string(10 + i) + ".bmp";
      if (std::find(set.refused.begin(), set.refused.end(), i) != set.refused.end()) {
        testing::WriteFile(dir / name, Bytes{'n', 'o', 't', ' ', 'a', ' ', 'b', 'm', 'p'});
      } else {
        testing::WriteFile(
            dir / name,
            testing::BuildIconBmp(testing::DistinctPicture(static_cast<std::uint8_t>(i * 17))));
      }
    }
    ExpectRoundTrip(dir, std::to_string(set.icons) + " icons");
  }
}

// By default the icons go into a new directory beside the font, so that the next bmpzarn run
// beside the font gives the same fonts again.
TEST(ZarnfontExtract, ByDefaultANewDirectoryBesideTheFontNamedAfterIt) {
  const TempDir dir;
  testing::CopySamples(dir.path());
  ASSERT_EQ(testing::RunProgram(dir.path()).exitStatus, 0);
  const Bytes big = testing::ReadFile(dir / "ZarnBig.fnt");
  const std::set<std::string> before = testing::EntriesOf(dir.path());
  const auto first = RunZarnfont(dir.path(), {"extract"});
  ASSERT_EQ(first.exitStatus, 0) << first.standardError;
  EXPECT_EQ(testing::Lines(first.standardOutput).front(), "slot 1: ZarnBig-icons/ICON01.BMP");
  std::set<std::string> expected = before;
  expected.insert("ZarnBig-icons");
  EXPECT_EQ(testing::EntriesOf(dir.path()), expected);
  for (int k = 1; k <= 9; ++k) {
    EXPECT_TRUE(fs::exists(dir / "ZarnBig-icons" / ("ICON0" + std::to_string(k) + ".BMP"))) << k;
  }
  EXPECT_FALSE(fs::exists(dir / "ZarnBig-icons" / "ICON10.BMP"));
  // The extracted file is the BMP bmpzarn reads back: 40-byte header, rows from 62, black and
  // white.
  const Bytes icon = testing::ReadFile(dir / "ZarnBig-icons" / "ICON01.BMP");
  ASSERT_EQ(icon.size(), 638u);
  EXPECT_EQ(icon[0], 'B');
  EXPECT_EQ(icon[10], 62);
  EXPECT_EQ(icon[14], 40);
  EXPECT_EQ(icon[28], 1);
  EXPECT_EQ(Bytes(icon.begin() + 54, icon.begin() + 62), (Bytes{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0}));
  ASSERT_EQ(testing::RunProgram(dir.path()).exitStatus, 0);
  EXPECT_EQ(testing::ReadFile(dir / "ZarnBig.fnt"), big);

  // A font elsewhere: the directory goes beside it, named after it.
  fs::create_directory(dir / "sub");
  fs::copy_file(dir / "ZarnBig.fnt", dir / "sub" / "Mine.fnt");
  const auto other = RunZarnfont(dir.path(), {"extract", "sub/Mine.fnt"});
  ASSERT_EQ(other.exitStatus, 0) << other.standardError;
  EXPECT_EQ(testing::Lines(other.standardOutput).front(), "slot 1: sub/Mine-icons/ICON01.BMP");
  EXPECT_EQ(testing::EntriesOf(dir / "sub" / "Mine-icons").size(), 9u);
}

// Where a bmpzarn run would take the extracted icons in with others (the font's own directory,
// under any spelling, or one with icons in it as bmpzarn's search finds them), nothing is
// written without --force; a missing --into directory is made.
TEST(ZarnfontExtract, NeverWhereBmpzarnWouldConvertTheIconsWithOthersUnlessForced) {
  const TempDir dir;
  testing::CopySamples(dir.path());
  ASSERT_EQ(testing::RunProgram(dir.path()).exitStatus, 0);
  fs::create_directory(dir / "old");
  testing::WriteFile(dir / "old" / "MINE.Bmp", "not even a picture");
  fs::create_directory(dir / "previous");
  ASSERT_EQ(RunZarnfont(dir.path(), {"extract", "--into", "previous"}).exitStatus, 0);
  fs::create_directory(dir / "other");
  testing::WriteFile(dir / "other" / "notes.txt", "no icon");
  fs::create_directory(dir / "other" / "folder.bmp");  // no icon to bmpzarn either
  struct Case {
    std::string into;
    std::string reason;
  };
  const std::string own =
      "is the font file's own directory: a bmpzarn run there would convert the extracted icons "
      "with the others (--into a new directory, or --force)";
  const std::string icons =
      " already: a bmpzarn run there would convert the extracted ones "
      "with them (--into a new directory, or --force)";
  for (const Case& c :
       {Case{".", own}, Case{dir.path().string() + "/", own}, Case{"old/..", own},
        Case{"old", "holds 1 icon" + icons}, Case{"previous", "holds 9 icons" + icons}}) {
    std::vector<std::set<std::string>> listings;
    for (const char* place : {"", "old", "previous"}) {
      listings.push_back(testing::EntriesOf(dir / place));
    }
    const auto result = RunZarnfont(dir.path(), {"extract", "--into", c.into});
    EXPECT_EQ(result.exitStatus, 1) << c.into;
    EXPECT_EQ(result.standardOutput, "") << c.into;
    EXPECT_EQ(result.standardError, "zarnfont: " + c.into + ": " + c.reason + "\n");
    std::size_t i = 0;
    for (const char* place : {"", "old", "previous"}) {
      EXPECT_EQ(testing::EntriesOf(dir / place), listings[i++]) << c.into << ": " << place;
    }
  }

  // A directory with files that are no icons to bmpzarn takes them; one that is missing is made.
  for (const std::string into : {"other", "recovered"}) {
    const auto result = RunZarnfont(dir.path(), {"extract", "--into", into});
    EXPECT_EQ(result.exitStatus, 0) << into << ": " << result.standardError;
    EXPECT_TRUE(fs::exists(dir / into / "ICON09.BMP")) << into;
  }
  const auto deeper = RunZarnfont(dir.path(), {"extract", "--into", "missing/deeper"});
  EXPECT_EQ(deeper.exitStatus, 1);
  EXPECT_EQ(deeper.standardError, "zarnfont: missing/deeper: Path not found\n");
  EXPECT_FALSE(fs::exists(dir / "missing"));

  // --force writes there all the same, replacing the files of the names it writes.
  EXPECT_EQ(RunZarnfont(dir.path(), {"extract", "--into", ".", "--force"}).exitStatus, 0);
  EXPECT_TRUE(fs::exists(dir / "ICON01.BMP"));
  testing::WriteFile(dir / "previous" / "ICON03.BMP", "mine");
  EXPECT_EQ(RunZarnfont(dir.path(), {"extract", "--into", "previous", "--force"}).exitStatus, 0);
  EXPECT_EQ(testing::ReadFile(dir / "previous" / "ICON03.BMP").size(), 638u);
}

// A name that is taken by something bmpzarn would not convert (a directory) is kept, and
// nothing is written.
TEST(ZarnfontExtract, ANameTakenInTheDestinationKeepsEveryFileUnwritten) {
  const TempDir dir;
  testing::CopySamples(dir.path());
  ASSERT_EQ(testing::RunProgram(dir.path()).exitStatus, 0);
  fs::create_directories(dir / "into" / "ICON03.BMP");
  const auto result = RunZarnfont(dir.path(), {"extract", "--into", "into"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.standardError,
            "zarnfont: into/ICON03.BMP: exists already (--force replaces it)\n");
  EXPECT_EQ(testing::EntriesOf(dir / "into"), std::set<std::string>{"ICON03.BMP"});
}

// The names are checked before the first file is written; one that another program makes while
// the file for it is being written (its flush held up) is kept all the same.
TEST(ZarnfontExtract, AFileMadeWhileItsIconIsWrittenIsKept) {
  const std::string strace = testing::StraceProgram();
  if (strace.empty()) {
    GTEST_SKIP() << "strace is missing (Debian package strace)";
  }
  const TempDir dir;
  testing::CopySamples(dir.path());
  ASSERT_EQ(testing::RunProgram(dir.path()).exitStatus, 0);
  const TempDir into;
  testing::ProcessOptions options =
      testing::UnderStrace(strace, "fsync", "delay_enter=500000:when=1");
  options.program = ZARNFONT_PATH;
  options.arguments = {"extract", "--into", into.path().string()};
  testing::ProgramChild child(dir.path(), options);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!testing::IsInSystemCall(child.pid(), SYS_fsync) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(testing::IsInSystemCall(child.pid(), SYS_fsync)) << "no flush of the first icon";
  testing::WriteFile(into / "ICON01.BMP", {'m', 'i', 'n', 'e'});
  EXPECT_EQ(child.Finish(), 1) << child.output();
  EXPECT_EQ(child.errors(), "zarnfont: " + (into / "ICON01.BMP").string() +
                                ": exists already (--force replaces it)\n");
  EXPECT_EQ(testing::ReadFile(into / "ICON01.BMP"), (Bytes{'m', 'i', 'n', 'e'}));
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(into.path())) {
    left.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{"ICON01.BMP"});  // no temporary file either
}

// The moment before the new file takes its name, held by strace, while another program makes
// ICON01.BMP: a filesystem with a rename that refuses a taken name, or with hard links, keeps
// the other file; exFAT through FUSE has neither, and only the last look before the rename.
TEST(ZarnfontExtract, AFileMadeJustBeforeTheRenameIsKeptWhereTheFilesystemCan) {
  const std::string strace = testing::StraceProgram();
  if (strace.empty()) {
    GTEST_SKIP() << "strace is missing (Debian package strace)";
  }
  const struct {
    testing::VolumeKind volume;
    const char* call;  // the step that takes the name
    long number;
    bool kept;
  } cases[] = {
      {testing::VolumeKind::TemporaryDirectory, "renameat2", SYS_renameat2, true},
      {testing::VolumeKind::FuseFat, "linkat", SYS_linkat, true},
      {testing::VolumeKind::FuseExfat, "renameat", SYS_renameat, false},
  };
  const TempDir dir;
  testing::CopySamples(dir.path());
  ASSERT_EQ(testing::RunProgram(dir.path()).exitStatus, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    const testing::TestVolume into(c.volume);
    if (!into.unavailable().empty()) {
      std::printf("skipped: %s\n", into.unavailable().c_str());
      continue;
    }
    testing::ProcessOptions options =
        testing::UnderStrace(strace, c.call, "delay_enter=500000:when=1");
    options.program = ZARNFONT_PATH;
    options.arguments = {"extract", "--into", into.path().string()};
    testing::ProgramChild child(dir.path(), options);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!testing::IsInSystemCall(child.pid(), c.number) &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(testing::IsInSystemCall(child.pid(), c.number)) << "never reached " << c.call;
    testing::WriteFile(into / "ICON01.BMP", {'m', 'i', 'n', 'e'});
    EXPECT_EQ(child.Finish(), c.kept ? 1 : 0) << child.output() << child.errors();
    EXPECT_EQ(testing::ReadFile(into / "ICON01.BMP") == (Bytes{'m', 'i', 'n', 'e'}), c.kept);
  }
}

TEST(ZarnfontExtract, SaysWhereTheRoundTripCannotHold) {
  const TempDir dir;
  testing::CopySamples(dir.path());
  ASSERT_EQ(testing::RunProgram(dir.path()).exitStatus, 0);
  Bytes small = testing::ReadFile(dir / "ZarnSmal.fnt");
  small[7 + 292 * 1 + 20] ^= 0x80;  // slot 2
  small[2] = 0x12;                  // segment
  small[3] = 0x34;                  // offset
  testing::WriteFile(dir / "ZarnSmal.fnt", small);
  Bytes big = testing::ReadFile(dir / "ZarnBig.fnt");
  std::fill(big.begin() + 7 + 580 * 3, big.begin() + 7 + 580 * 4, 0);  // slot 4 emptied
  testing::WriteFile(dir / "ZarnBig.fnt", big);
  const TempDir into;
  const auto result = RunZarnfont(dir.path(), {"extract", "--into", into.path().string()});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_NE(result.standardOutput.find(
                "note: an empty slot comes before slot 5: bmpzarn fills the slots in order"),
            std::string::npos)
      << result.standardOutput;
  EXPECT_NE(result.standardOutput.find("note: slot 2 of ZarnSmal.fnt is not the odd rows of "
                                       "the big icon"),
            std::string::npos)
      << result.standardOutput;
  EXPECT_NE(result.standardOutput.find(
                "note: ZarnSmal.fnt's header (segment 12B3, offset 0034) is not the one bmpzarn "
                "writes (segment 21B3, offset 0000): the rebuilt file would differ there\n"),
            std::string::npos)
      << result.standardOutput;
  EXPECT_EQ(result.standardOutput.find("ZarnBig.fnt's header"), std::string::npos);
  EXPECT_FALSE(fs::exists(into / "ICON04.BMP"));
}

}  // namespace
}  // namespace zarn
