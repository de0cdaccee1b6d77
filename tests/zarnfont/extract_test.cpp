// zarnfont extract: the round trip through bmpzarn gives byte-identical fonts; existing files
// are kept unless --force; a font bmpzarn could not have made is named.
#include <sys/syscall.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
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
  ASSERT_EQ(testing::RunBmpzarn(from.path()).exitStatus, 0) << what;
  const TempDir into;
  const auto extract = RunZarnfont(from.path(), {"extract", "--into", into.path().string()});
  ASSERT_EQ(extract.exitStatus, 0) << what << ": " << extract.standardError;
  EXPECT_EQ(extract.standardOutput.find("note:"), std::string::npos) << extract.standardOutput;
  ASSERT_EQ(testing::RunBmpzarn(into.path()).exitStatus, 0) << what;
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

TEST(ZarnfontExtract, FilesAreNamedInSlotOrderAndKeptUnlessForced) {
  const TempDir dir;
  testing::CopySamples(dir.path());
  ASSERT_EQ(testing::RunBmpzarn(dir.path()).exitStatus, 0);
  const auto first = RunZarnfont(dir.path(), {"extract"});
  ASSERT_EQ(first.exitStatus, 0);
  EXPECT_EQ(testing::Lines(first.standardOutput).front(), "slot 1: ICON01.BMP");
  for (int k = 1; k <= 9; ++k) {
    EXPECT_TRUE(fs::exists(dir / ("ICON0" + std::to_string(k) + ".BMP"))) << k;
  }
  EXPECT_FALSE(fs::exists(dir / "ICON10.BMP"));
  // The extracted file is the BMP bmpzarn reads back: 40-byte header, rows from 62, black and
  // white.
  const Bytes icon = testing::ReadFile(dir / "ICON01.BMP");
  ASSERT_EQ(icon.size(), 638u);
  EXPECT_EQ(icon[0], 'B');
  EXPECT_EQ(icon[10], 62);
  EXPECT_EQ(icon[14], 40);
  EXPECT_EQ(icon[28], 1);
  EXPECT_EQ(Bytes(icon.begin() + 54, icon.begin() + 62), (Bytes{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0}));

  testing::WriteFile(dir / "ICON03.BMP", {'m', 'i', 'n', 'e'});
  const auto again = RunZarnfont(dir.path(), {"extract"});
  EXPECT_EQ(again.exitStatus, 1);
  EXPECT_EQ(again.standardError,
            "zarnfont: ICON01.BMP: exists already (--force replaces it)\n"
            "zarnfont: ICON02.BMP: exists already (--force replaces it)\n"
            "zarnfont: ICON03.BMP: exists already (--force replaces it)\n"
            "zarnfont: ICON04.BMP: exists already (--force replaces it)\n"
            "zarnfont: ICON05.BMP: exists already (--force replaces it)\n"
            "zarnfont: ICON06.BMP: exists already (--force replaces it)\n"
            "zarnfont: ICON07.BMP: exists already (--force replaces it)\n"
            "zarnfont: ICON08.BMP: exists already (--force replaces it)\n"
            "zarnfont: ICON09.BMP: exists already (--force replaces it)\n");
  EXPECT_EQ(testing::ReadFile(dir / "ICON03.BMP"), (Bytes{'m', 'i', 'n', 'e'}));
  EXPECT_EQ(RunZarnfont(dir.path(), {"extract", "--force"}).exitStatus, 0);
  EXPECT_EQ(testing::ReadFile(dir / "ICON03.BMP").size(), 638u);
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
  ASSERT_EQ(testing::RunBmpzarn(dir.path()).exitStatus, 0);
  const TempDir into;
  testing::ProcessOptions options =
      testing::UnderStrace(strace, "fsync", "delay_enter=500000:when=1");
  options.program = ZARNFONT_PATH;
  options.arguments = {"extract", "--into", into.path().string()};
  testing::BmpzarnChild child(dir.path(), options);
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
  ASSERT_EQ(testing::RunBmpzarn(dir.path()).exitStatus, 0);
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
    testing::BmpzarnChild child(dir.path(), options);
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
  ASSERT_EQ(testing::RunBmpzarn(dir.path()).exitStatus, 0);
  Bytes small = testing::ReadFile(dir / "ZarnSmal.fnt");
  small[7 + 292 * 1 + 20] ^= 0x80;  // slot 2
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
  EXPECT_FALSE(fs::exists(into / "ICON04.BMP"));
}

}  // namespace
}  // namespace zarn
