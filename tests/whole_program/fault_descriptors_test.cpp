// No free descriptor: the run's limit on open files is lowered for real (prlimit on the live
// process) while it waits for the key after a refused icon, when the dynamic loader is long done
// and the run holds the icon file open. What fails next is the next open.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/bmp_builder.h"
#include "support/font_expectation.h"
#include "support/process.h"
#include "support/report_line.h"
#include "support/temp_dir.h"

namespace zarn {
namespace {

namespace fs = std::filesystem;
using testing::HasReportLine;
using testing::ProgramChild;
using testing::TempDir;

constexpr std::string_view kRefusalShown = "I can only process Window BMP style pictures.\r\n";

struct NoDescriptorCase {
  const char* what;
  bool secondIcon;   // an icon after the refused one: its open fails first
  const char* text;  // else the save's create fails first
  int status;
};

TEST(NoFreeDescriptor, TheNextOpenFailsWithItsTableError) {
  const NoDescriptorCase cases[] = {
      {"next icon open", true, "Path/File access error", 75},
      {"font file create", false, "Too many files", 67},
  };
  for (const NoDescriptorCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    testing::WriteFile(dir / "A.BMP", std::vector<std::uint8_t>{'n', 'o', 't', ' ', 'B', 'M'});
    if (c.secondIcon) {
      testing::WriteFile(dir / "B.BMP", testing::BuildIconBmp(testing::DistinctPicture(2)));
    }
    testing::ProcessOptions setup;
    setup.withoutLeakCheck = true;
    ProgramChild child(dir.path(), setup);
    ASSERT_TRUE(child.WaitForOutput(kRefusalShown, std::chrono::seconds(20))) << child.output();
    // Descriptors 0, 1, 2 and the refused icon's: none is left once the limit is 3.
    const rlimit limit{3, 3};
    ASSERT_EQ(prlimit(child.pid(), RLIMIT_NOFILE, &limit, nullptr), 0) << std::strerror(errno);
    child.WriteInput("k");
    const int status = child.Finish();
    EXPECT_EQ(status, c.status) << child.output() << child.errors();
    EXPECT_TRUE(HasReportLine(child.output(), c.text)) << child.output();
    EXPECT_FALSE(fs::exists(dir / "ZarnBig.fnt"));
    EXPECT_FALSE(fs::exists(dir / "ZarnSmal.fnt"));
    EXPECT_EQ(testing::TemporaryFilesIn(dir.path()), std::vector<std::string>{});
  }
}

// No descriptor for the listing itself: the limit is set before exec with descriptor 2 free, so
// the dynamic loader has one to open the C library with, and the program's own /dev/null for
// standard error takes the last one before the directory is opened.
TEST(NoFreeDescriptor, TheListingFailsWithTooManyFiles) {
  if (testing::kAddressSanitizer) {
    GTEST_SKIP() << "the sanitizer's runtime needs descriptors of its own under this limit";
  }
  TempDir dir;
  testing::WriteFile(dir / "A.BMP", testing::BuildIconBmp(testing::DistinctPicture(1)));
  testing::ProcessOptions setup;
  setup.withoutLeakCheck = true;
  setup.standardErrorClosed = true;
  setup.limits.emplace_back(RLIMIT_NOFILE, 3);
  testing::ProgramChild child(dir.path(), setup);
  const int status = child.Finish();
  EXPECT_EQ(status, 67) << child.output();
  EXPECT_TRUE(HasReportLine(child.output(), "Too many files")) << child.output();
  EXPECT_EQ(child.output().find("I couldent find any Icons!"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "ZarnBig.fnt"));
}

}  // namespace
}  // namespace zarn
