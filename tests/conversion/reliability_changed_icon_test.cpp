// An icon that changes between the listing and its open: replaced by a FIFO or a device, or
// removed. The open never blocks; what is not a regular file is refused with an error, and a
// removed file is created empty and refused as the loader refuses an empty file.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "conversion/bitmap_loader.h"
#include "conversion/icon_discovery.h"
#include "fileio/byte_file.h"
#include "screen/screen.h"
#include "support/bmp_builder.h"
#include "support/raised_by.h"
#include "support/recording_console.h"
#include "support/temp_dir.h"

namespace zarn {
namespace {

namespace fs = std::filesystem;
using testing::RecordingConsole;
using testing::ScopedWorkingDirectory;
using testing::TempDir;

class ChangedIcon : public ::testing::Test {
 protected:
  ChangedIcon() : cwd_(dir_.path()) { SelectGraphicsMode(screen_.canvas); }

  // Lists the directory as the run does; returns the names found.
  std::int16_t Collect() { return CollectIconNames(*names_, files_->directory); }

  TempDir dir_;
  ScopedWorkingDirectory cwd_;
  RecordingConsole console_;
  Screen screen_{ScreenCanvas{}, console_};
  std::unique_ptr<OpenFileTable> files_ = std::make_unique<OpenFileTable>();
  std::unique_ptr<IconNameList> names_ = std::make_unique<IconNameList>();
};

TEST_F(ChangedIcon, AFifoFromTheStartIsNotCollected) {
  ASSERT_EQ(mkfifo((dir_ / "X.BMP").c_str(), 0644), 0);
  testing::WriteFile(dir_ / "Y.BMP", testing::BuildIconBmp(testing::DistinctPicture(1)));
  ASSERT_EQ(Collect(), 1);
  EXPECT_EQ(AsText((*names_)[0]), "Y.BMP       ");
}

TEST_F(ChangedIcon, ReplacedByAFifoOrADeviceIsRefusedWithoutBlocking) {
  struct Replacement {
    const char* what;
    void (*make)(const fs::path&);
  };
  const Replacement replacements[] = {
      {"FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
      {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
      {"directory", [](const fs::path& p) { fs::create_directory(p); }},
  };
  for (const Replacement& r : replacements) {
    SCOPED_TRACE(r.what);
    const fs::path icon = dir_ / "A.BMP";
    testing::WriteFile(icon, testing::BuildIconBmp(testing::DistinctPicture(2)));
    ASSERT_EQ(Collect(), 1);
    fs::remove(icon);
    r.make(icon);
    EXPECT_EQ(testing::RaisedBy([&] { LoadBitmap(screen_, *files_, AsText((*names_)[0])); }),
              ErrorNumber::PathFileAccessError)
        << "the load must not go on with something that is not a file";
    EXPECT_FALSE(files_->files[kIconFileNumber].inUse);
    EXPECT_TRUE(console_.output.empty()) << console_.output;
    fs::remove(icon);
  }
}

TEST_F(ChangedIcon, RemovedAfterTheListingIsCreatedEmptyAndRefused) {
  testing::WriteFile(dir_ / "gone.bmp", testing::BuildIconBmp(testing::DistinctPicture(3)));
  ASSERT_EQ(Collect(), 1);
  fs::remove(dir_ / "gone.bmp");
  console_.keys.push_back('k');

  LoadBitmap(screen_, *files_, AsText((*names_)[0]));

  EXPECT_NE(console_.output.find(RejectReasonLine(RejectReason::NotWindowsBmp)), std::string::npos)
      << console_.output;
  EXPECT_FALSE(files_->files[kIconFileNumber].inUse);
  // Created under the host's name, empty, and left there.
  ASSERT_TRUE(fs::is_regular_file(dir_ / "gone.bmp"));
  EXPECT_EQ(fs::file_size(dir_ / "gone.bmp"), 0u);
}

}  // namespace
}  // namespace zarn
