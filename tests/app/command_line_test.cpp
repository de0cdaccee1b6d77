/*
 * Runs bmpzarn in a temporary folder that holds one icon and checks its exit status, both output
 * streams and the number of entries in the folder. A count still at 1 shows that the run added no
 * file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/bmp_builder.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace zarn {
namespace {

using testing::ProcessOptions;
using testing::RunBmpzarn;
using testing::TempDir;

ProcessOptions WithArguments(std::vector<std::string> arguments) {
  ProcessOptions options;
  options.arguments = std::move(arguments);
  return options;
}

// Counts the folder's direct entries only; a default-made directory_iterator is the end.
std::size_t EntryCount(const TempDir& dir) {
  const auto entries = std::filesystem::directory_iterator(dir.path());
  return static_cast<std::size_t>(std::distance(entries, std::filesystem::directory_iterator()));
}

TEST(CommandLine, HelpAndVersionGoToStandardOutputAndConvertNothing) {
  TempDir dir;
  // Gives the program something to convert, so that the final count means something.
  testing::WriteFile(dir / "icon.bmp", testing::BuildIconBmp(testing::DistinctPicture(1)));
  const auto help = RunBmpzarn(dir.path(), WithArguments({"--help"}));
  EXPECT_EQ(help.exitStatus, 0);
  // rfind from position 0 can match only at the very start, so this tests a prefix.
  EXPECT_EQ(help.standardOutput.rfind("Usage: bmpzarn", 0), 0u) << help.standardOutput;
  EXPECT_EQ(help.standardError, "");
  const auto version = RunBmpzarn(dir.path(), WithArguments({"--version"}));
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_EQ(version.standardOutput, "bmpzarn 1.0.0\n");
  EXPECT_EQ(EntryCount(dir), 1u);
}

TEST(CommandLine, AnyOtherArgumentIsAUsageErrorThatTouchesNoFile) {
  TempDir dir;
  testing::WriteFile(dir / "icon.bmp", testing::BuildIconBmp(testing::DistinctPicture(1)));
  // The last two cases show that a known option is accepted only when it stands alone.
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {"-x"}, {"icon.bmp"}, {""}, {"--help", "--version"}, {"--version", "extra"}}) {
    SCOPED_TRACE(arguments.front());
    const auto result = RunBmpzarn(dir.path(), WithArguments(arguments));
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(result.standardError, "usage: bmpzarn [--help | --version]\n");
  }
  EXPECT_EQ(EntryCount(dir), 1u);
}

}  // namespace
}  // namespace zarn
