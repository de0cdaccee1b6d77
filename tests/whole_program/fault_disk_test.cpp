// Real disk faults under a real run: a full file system, a read-only file system and a file size
// limit. Each must end with its report line and status, leave every earlier font file as it
// was, and leave no temporary file behind.
#include <sys/statvfs.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/bmp_builder.h"
#include "support/font_expectation.h"
#include "support/process.h"
#include "support/report_line.h"
#include "support/temp_dir.h"
#include "support/tmpfs.h"

namespace zarn {
namespace {

namespace fs = std::filesystem;
using testing::HasReportLine;
using testing::kEarlierBig;
using testing::kEarlierSmall;
using testing::ProcessOptions;
using testing::ProgramChild;
using testing::TempDir;
using testing::TemporaryFilesIn;

constexpr int kDiskFull = 61;
constexpr int kTooManyFiles = 67;
constexpr int kPermissionDenied = 70;

// A small tmpfs of its own, mounted for one test and gone afterwards.
class SmallTmpfs : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tmpfs_.mounted()) {
      GTEST_SKIP() << "cannot mount a tmpfs here (" << tmpfs_.failure()
                   << "): run as root with mount rights to test a full or read-only disk";
    }
  }

  const fs::path& disk() const { return tmpfs_.path(); }

  void PutIcon(const std::string& name, std::uint8_t seed) {
    testing::WriteFile(disk() / name, testing::BuildIconBmp(testing::DistinctPicture(seed)));
  }

  // Fills the disk with one file until exactly freeBlocks blocks are left.
  void LeaveFreeBlocks(unsigned long freeBlocks) {
    struct statvfs info {};
    ASSERT_EQ(statvfs(disk().c_str(), &info), 0);
    ASSERT_GT(info.f_bavail, freeBlocks);
    testing::WriteFile(disk() / "filler", std::vector<std::uint8_t>(
                                              (info.f_bavail - freeBlocks) * info.f_bsize, 0xEE));
    ASSERT_EQ(statvfs(disk().c_str(), &info), 0);
    ASSERT_EQ(info.f_bavail, freeBlocks) << "the filler did not leave the blocks wanted";
    blockBytes_ = info.f_bsize;
  }

  void MakeReadOnly() { ASSERT_EQ(tmpfs_.MakeReadOnly(), ""); }

  // A run that met a full disk: its report, and the earlier pair of fonts as they were.
  void ExpectDiskFullWithTheEarlierPairKept(const testing::ProcessResult& run) const {
    EXPECT_EQ(run.exitStatus, kDiskFull) << run.standardOutput << run.standardError;
    EXPECT_TRUE(HasReportLine(run.standardOutput, "Disk full")) << run.standardOutput;
    EXPECT_EQ(testing::ReadFile(disk() / "ZarnBig.fnt"), kEarlierBig);
    EXPECT_EQ(testing::ReadFile(disk() / "ZarnSmal.fnt"), kEarlierSmall);
    EXPECT_EQ(TemporaryFilesIn(disk()), std::vector<std::string>{});
  }

  unsigned long blockBytes_ = 0;
  TempDir base_;
  testing::Tmpfs tmpfs_{base_ / "disk", "size=64k,mode=0755"};
};

TEST_F(SmallTmpfs, DiskFullWhileTheBigFontIsWrittenKeepsBothEarlierFiles) {
  PutIcon("A.BMP", 1);
  testing::WriteFile(disk() / "ZarnBig.fnt", kEarlierBig);
  testing::WriteFile(disk() / "ZarnSmal.fnt", kEarlierSmall);
  LeaveFreeBlocks(1);  // the big file needs two blocks of 4 KiB
  ASSERT_LT(blockBytes_, 6967u);

  const testing::ProcessResult run = testing::RunProgram(disk());
  ExpectDiskFullWithTheEarlierPairKept(run);
}

// Both files are written before either is renamed: the pair stays the earlier pair.
TEST_F(SmallTmpfs, DiskFullWhileTheSmallFontIsWrittenKeepsBothEarlierFiles) {
  PutIcon("A.BMP", 1);
  testing::WriteFile(disk() / "ZarnBig.fnt", kEarlierBig);
  testing::WriteFile(disk() / "ZarnSmal.fnt", kEarlierSmall);
  LeaveFreeBlocks(2);  // room for the big file and not one byte more

  const testing::ProcessResult run = testing::RunProgram(disk());
  ExpectDiskFullWithTheEarlierPairKept(run);
}

// No free inode: the save's new directory entry cannot be made.
TEST_F(SmallTmpfs, NoFreeDirectoryEntryIsTooManyFilesAndKeepsEarlierFiles) {
  PutIcon("A.BMP", 1);
  testing::WriteFile(disk() / "ZarnBig.fnt", kEarlierBig);
  testing::WriteFile(disk() / "ZarnSmal.fnt", kEarlierSmall);
  struct statvfs info {};
  ASSERT_EQ(statvfs(disk().c_str(), &info), 0);
  const std::string options = "nr_inodes=" + std::to_string(info.f_files - info.f_ffree);
  ASSERT_EQ(tmpfs_.Remount(options), "");
  ASSERT_EQ(statvfs(disk().c_str(), &info), 0);
  ASSERT_EQ(info.f_ffree, 0u);

  const testing::ProcessResult run = testing::RunProgram(disk());
  EXPECT_EQ(run.exitStatus, kTooManyFiles) << run.standardOutput << run.standardError;
  EXPECT_TRUE(HasReportLine(run.standardOutput, "Too many files")) << run.standardOutput;
  EXPECT_EQ(testing::ReadFile(disk() / "ZarnBig.fnt"), kEarlierBig);
  EXPECT_EQ(testing::ReadFile(disk() / "ZarnSmal.fnt"), kEarlierSmall);
  EXPECT_EQ(TemporaryFilesIn(disk()), std::vector<std::string>{});
}

// The icon is read (it is opened for reading only); only the save meets the read-only disk,
// whether it would create the font files or replace earlier ones.
void ExpectPermissionDenied(const testing::ProcessResult& run) {
  EXPECT_EQ(run.exitStatus, kPermissionDenied) << run.standardOutput << run.standardError;
  EXPECT_TRUE(HasReportLine(run.standardOutput, "Permission denied")) << run.standardOutput;
}

TEST_F(SmallTmpfs, ReadOnlyFileSystemRefusesANewFontFile) {
  PutIcon("A.BMP", 1);
  MakeReadOnly();
  ExpectPermissionDenied(testing::RunProgram(disk()));
  EXPECT_FALSE(fs::exists(disk() / "ZarnBig.fnt"));
  EXPECT_FALSE(fs::exists(disk() / "ZarnSmal.fnt"));
}

TEST_F(SmallTmpfs, ReadOnlyFileSystemKeepsEarlierFontFiles) {
  PutIcon("A.BMP", 1);
  testing::WriteFile(disk() / "ZarnBig.fnt", kEarlierBig);
  testing::WriteFile(disk() / "ZarnSmal.fnt", kEarlierSmall);
  MakeReadOnly();
  ExpectPermissionDenied(testing::RunProgram(disk()));
  EXPECT_EQ(testing::ReadFile(disk() / "ZarnBig.fnt"), kEarlierBig);
  EXPECT_EQ(testing::ReadFile(disk() / "ZarnSmal.fnt"), kEarlierSmall);
}

// A file size limit makes the write fail (EFBIG) instead of ending the process with SIGXFSZ.
TEST(FileSizeLimit, IsDiskFullAndWritesNoFontFile) {
  for (const rlim_t limitBytes : {rlim_t{0}, rlim_t{4096}, rlim_t{6966}}) {
    SCOPED_TRACE("RLIMIT_FSIZE " + std::to_string(limitBytes));
    TempDir dir;
    testing::WriteFile(dir / "A.BMP", testing::BuildIconBmp(testing::DistinctPicture(3)));
    ProcessOptions setup;
    setup.fileSizeLimitBytes = limitBytes;
    ProgramChild child(dir.path(), setup);
    const int status = child.Finish();
    EXPECT_EQ(status, kDiskFull) << child.output() << child.errors();
    EXPECT_TRUE(HasReportLine(child.output(), "Disk full")) << child.output();
    EXPECT_FALSE(fs::exists(dir / "ZarnBig.fnt"));
    EXPECT_FALSE(fs::exists(dir / "ZarnSmal.fnt"));
    EXPECT_EQ(TemporaryFilesIn(dir.path()), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace zarn
