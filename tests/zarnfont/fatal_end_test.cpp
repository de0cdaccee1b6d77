// An error that ends zarnfont: one line with the error's text on standard error and its number
// as the status, as bmpzarn ends, never an abort; no file is left half-written.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/font_expectation.h"
#include "zarnfont/zarnfont_run.h"

namespace zarn {
namespace {

namespace fs = std::filesystem;
using testing::RunZarnfont;
using testing::TempDir;

constexpr int kOutOfMemory = 7;
constexpr int kPathFileAccessError = 75;

TEST(ZarnfontFatalEnd, ADirectoryThatCanBeEnteredButNotListedEndsCheckAsItEndsBmpzarn) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root to run the programs as the user nobody";
  }
  const TempDir base;
  const fs::path dir = base / "icons";
  fs::create_directory(dir);
  testing::CopySamples(dir);
  ASSERT_EQ(chmod(base.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(dir.c_str(), 0711), 0);
  testing::ProcessOptions nobody;
  nobody.userId = testing::kNobody;
  nobody.groupId = testing::kNobody;

  const auto check = RunZarnfont(base.path(), {"check", "icons"}, nobody);
  if (check.exitStatus == testing::kChildCannotEnterDirectory) {
    GTEST_SKIP() << "nobody cannot reach the temporary directory " << base.path();
  }
  ASSERT_NE(check.exitStatus, testing::kChildCannotSetUp) << "could not become nobody";
  EXPECT_EQ(check.exitStatus, kPathFileAccessError);
  EXPECT_EQ(check.standardError, "zarnfont: icons: Path/File access error\n");
  EXPECT_EQ(check.standardOutput, "");
  nobody.program = BMPZARN_PATH;
  EXPECT_EQ(testing::RunProgram(dir, nobody).exitStatus, kPathFileAccessError);
}

struct LimitedCommand {
  const char* what;
  std::vector<std::string> arguments;
  rlim_t lowestKib;  // where the program itself may no longer load
  rlim_t highestKib;
  rlim_t stepKib;
};

// The dynamic loader's complaint: the program was never loaded. Where the loader's mappings
// land shifts with the program's size, so this can happen at a limit above one where the program
// did start.
bool NeverLoaded(const testing::ProcessResult& run) {
  return run.exitStatus == testing::kChildCannotExec &&
         (run.standardError.find("error while loading shared libraries") != std::string::npos ||
          run.standardError.find("cannot allocate TLS data structures") != std::string::npos);
}

// The loader's complaint, or the C++ runtime's own abort when the library's static objects find
// no memory before main: the program never started.
bool NeverStarted(const testing::ProcessResult& run) {
  return NeverLoaded(run) ||
         (run.exitStatus == 128 + SIGABRT && run.standardOutput.empty() &&
          run.standardError == "terminate called without an active exception\n");
}

// From below where the program starts at all to where the command has memory to spare: once it
// starts, each run ends normally or with the one "Out of memory" line, never by a signal, and an
// export that ends so leaves no picture and no temporary file.
TEST(ZarnfontFatalEnd, OutOfMemoryAnywhereIsOneLineAndStatusSeven) {
  if (testing::kAddressSanitizer) {
    GTEST_SKIP() << "the sanitizer's shadow memory cannot live under an address space limit";
  }
  const TempDir dir;
  testing::CopySamples(dir.path());
  ASSERT_EQ(testing::RunProgram(dir.path()).exitStatus, 0);
  std::vector<std::string> manyFonts = {"export", "--png", "out.png"};
  manyFonts.insert(manyFonts.end(), 2500, "ZarnBig.fnt");
  const std::vector<LimitedCommand> commands = {
      {"export at scale 8",
       {"export", "--png", "out.png", "--scale", "8", "--aspect", "screen"},
       5000,
       32000,
       512},
      {"show", {"show"}, 3500, 9000, 128},
      {"info", {"info"}, 3500, 7000, 128},
      {"export of 2,500 fonts", manyFonts, 40000, 40000, 1},
  };
  for (const LimitedCommand& command : commands) {
    SCOPED_TRACE(command.what);
    int normal = 0;
    int outOfMemory = 0;
    for (rlim_t kib = command.lowestKib; kib <= command.highestKib; kib += command.stepKib) {
      testing::ProcessOptions limited;
      limited.limits.emplace_back(RLIMIT_AS, kib * 1024);
      const auto run = RunZarnfont(dir.path(), command.arguments, limited);
      if ((normal + outOfMemory == 0 && NeverStarted(run)) || NeverLoaded(run)) {
        continue;
      }
      const bool picture = fs::exists(dir / "out.png");
      if (run.exitStatus == 0) {
        ++normal;
        EXPECT_EQ(run.standardError, "") << "ulimit -v " << kib;
      } else {
        ++outOfMemory;
        ASSERT_EQ(run.exitStatus, kOutOfMemory) << "ulimit -v " << kib << ": " << run.standardError;
        EXPECT_EQ(run.standardError, "zarnfont: Out of memory\n") << "ulimit -v " << kib;
        EXPECT_FALSE(picture) << "ulimit -v " << kib;
      }
      EXPECT_EQ(testing::TemporaryFilesIn(dir.path()), std::vector<std::string>{})
          << "ulimit -v " << kib;
      fs::remove(dir / "out.png");
    }
    EXPECT_GT(outOfMemory, 0) << "no limit made an allocation fail";
    EXPECT_TRUE(normal > 0 || command.lowestKib == command.highestKib)
        << "no limit the command fits in";
  }
}

}  // namespace
}  // namespace zarn
