// Tight resource limits on a real run, with pipes and at a terminal: whatever the limit takes
// away, the run ends normally or with the "Out of memory" report, never by a signal or an abort.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "support/bmp_builder.h"
#include "support/font_expectation.h"
#include "support/process.h"
#include "support/pty_harness.h"
#include "support/report_line.h"
#include "support/temp_dir.h"

namespace zarn {
namespace {

namespace fs = std::filesystem;
using testing::kPrompt;
using testing::TempDir;

enum class Console { Pipes, Terminal };
enum class Outcome { NormalRun, OutOfMemory, NotStarted };

struct LimitedRun {
  Outcome outcome = Outcome::NotStarted;
  std::string failure;  // empty unless the run ended in neither sound way
};

// The dynamic loader's own complaints: the program never ran.
bool LoaderFailed(int status, const std::string& text) {
  return status == testing::kChildCannotExec &&
         (text.find("error while loading shared libraries") != std::string::npos ||
          text.find("cannot allocate") != std::string::npos);
}

LimitedRun Judge(int status, const std::string& shown, const std::string& errors,
                 const fs::path& dir) {
  LimitedRun run;
  if (LoaderFailed(status, shown + errors)) {
    return run;
  }
  const bool leftovers = !testing::TemporaryFilesIn(dir).empty();
  if (status == 0 && shown.find("--Done--") != std::string::npos && !leftovers) {
    run.outcome = Outcome::NormalRun;
  } else if (status == 7 && testing::ShowsReportLine(shown, "Out of memory") && !leftovers) {
    run.outcome = Outcome::OutOfMemory;
  } else {
    run.failure = "status " + std::to_string(status) +
                  (leftovers ? ", a temporary file left" : "") + "\nshown: " + shown +
                  "\nerrors: " + errors;
  }
  return run;
}

// One run under the limit in a directory of two icons and one refused file, so that the loader,
// its refusal, both saves and (at a terminal) the drawing all allocate. Every wait for a key is
// answered.
LimitedRun RunUnderLimit(Console console, int resource, rlim_t value) {
  TempDir dir;
  testing::WriteFile(dir / "A.BMP", testing::BuildIconBmp(testing::DistinctPicture(1)));
  testing::WriteFile(dir / "B.BMP", testing::BuildIconBmp(testing::DistinctPicture(2)));
  testing::WriteFile(dir / "C.BMP", std::vector<std::uint8_t>{'n', 'o'});
  if (console == Console::Pipes) {
    testing::ProcessOptions setup;
    setup.limits.emplace_back(resource, value);
    setup.timeout = std::chrono::seconds(20);
    testing::ProgramChild child(dir.path(), setup);
    child.WriteInput("kkk");
    const int status = child.Finish();
    return Judge(status, child.output(), child.errors(), dir.path());
  }
  testing::PtyOptions options;
  options.limits.emplace_back(resource, value);
  testing::PtyRun run(dir.path(), options);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!run.WaitForExit(std::chrono::milliseconds(20))) {
    if (std::chrono::steady_clock::now() > deadline) {
      return LimitedRun{Outcome::NotStarted, "no end within 20 s"};
    }
    run.Send("k");
  }
  LimitedRun judged = Judge(run.exitStatus(), run.terminalBytes(), "", dir.path());
  // Both sides are the terminal: every report, with a screen or without, asks for a key.
  if (judged.outcome == Outcome::OutOfMemory &&
      run.terminalBytes().find(kPrompt) == std::string::npos) {
    judged.failure = "no prompt after the report\nshown: " + run.terminalBytes();
  }
  return judged;
}

// From a limit the run fits in, down in small steps until the program no longer starts: every
// limit in between fails some allocation somewhere, the console's included.
void SweepAddressSpace(Console console) {
  constexpr rlim_t kStepBytes = 16 * 1024;
  rlim_t top = 3 * 1024 * 1024;
  for (;;) {
    const LimitedRun run = RunUnderLimit(console, RLIMIT_AS, top);
    ASSERT_EQ(run.failure, "") << "ulimit -v " << top / 1024;
    if (run.outcome == Outcome::NormalRun) {
      break;
    }
    ASSERT_LT(top, rlim_t{1} << 30) << "no limit the run fits in";
    top += top / 4;
  }
  int outOfMemory = 0;
  for (rlim_t limit = top - kStepBytes; limit > kStepBytes; limit -= kStepBytes) {
    const LimitedRun run = RunUnderLimit(console, RLIMIT_AS, limit);
    ASSERT_EQ(run.failure, "") << "ulimit -v " << limit / 1024;
    if (run.outcome == Outcome::NotStarted) {
      break;
    }
    outOfMemory += run.outcome == Outcome::OutOfMemory;
  }
  EXPECT_GT(outOfMemory, 0) << "no limit between a normal run and none made an allocation fail";
}

TEST(TightLimits, AddressSpaceWithPipesOnlyEverEndsNormallyOrOutOfMemory) {
  if (testing::kAddressSanitizer) {
    GTEST_SKIP() << "the sanitizer's shadow memory cannot live under an address space limit";
  }
  SweepAddressSpace(Console::Pipes);
}

TEST(TightLimits, AddressSpaceAtATerminalOnlyEverEndsNormallyOrOutOfMemory) {
  if (testing::kAddressSanitizer) {
    GTEST_SKIP() << "the sanitizer's shadow memory cannot live under an address space limit";
  }
  SweepAddressSpace(Console::Terminal);
}

// Memory so short that the report comes before any console or canvas exists: at a terminal it
// still asks for a key and waits for it, and hands the terminal back as it was.
TEST(TightLimits, OutOfMemoryBeforeTheCanvasStillPromptsAndWaitsAtATerminal) {
  if (testing::kAddressSanitizer) {
    GTEST_SKIP() << "the sanitizer's shadow memory cannot live under an address space limit";
  }
  bool seen = false;
  for (rlim_t kib = 2048; kib <= 8192 && !seen; kib += 64) {
    TempDir dir;
    testing::WriteFile(dir / "A.BMP", testing::BuildIconBmp(testing::DistinctPicture(1)));
    testing::PtyOptions options;
    options.limits.emplace_back(RLIMIT_AS, kib * 1024);
    testing::PtyRun run(dir.path(), options);
    const auto loaderFailed = [&] {
      return run.terminalBytes().find("error while loading shared libraries") != std::string::npos;
    };
    if (!run.WaitUntil([&] {
          return testing::ShowsReportLine(run.terminalBytes(), "Out of memory") ||
                 run.screen().alternateScreen() || loaderFailed();
        }) ||
        run.screen().alternateScreen() || loaderFailed()) {
      run.Send("k");
      run.WaitForExit();
      continue;  // the loader failed, or the canvas came: not the case here
    }
    seen = true;
    SCOPED_TRACE("ulimit -v " + std::to_string(kib));
    EXPECT_TRUE(run.WaitForText(kPrompt)) << run.terminalBytes();
    EXPECT_FALSE(run.WaitForExit(std::chrono::milliseconds(400)));
    run.Send("k");
    ASSERT_TRUE(run.WaitForExit());
    EXPECT_EQ(run.exitStatus(), 7);
    EXPECT_TRUE(testing::SameTerminalSettings(run.settingsBefore(), run.SettingsNow()));
  }
  EXPECT_TRUE(seen) << "no limit made the run fail before its canvas";
}

TEST(TightLimits, SmallStackOnlyEverEndsNormallyOrOutOfMemory) {
  if (testing::kAddressSanitizer) {
    GTEST_SKIP() << "the sanitizer's own stack use does not fit these limits";
  }
  // Below about 16 KiB even /bin/true dies before main; the stack's start moves with each run,
  // so each limit is tried a few times.
  for (const Console console : {Console::Pipes, Console::Terminal}) {
    SCOPED_TRACE(console == Console::Pipes ? "pipes" : "terminal");
    for (const rlim_t kib : {20, 24, 32, 48}) {
      for (int attempt = 0; attempt < 5; ++attempt) {
        const LimitedRun run = RunUnderLimit(console, RLIMIT_STACK, kib * 1024);
        ASSERT_EQ(run.failure, "") << "ulimit -s " << kib;
        EXPECT_EQ(run.outcome, Outcome::NormalRun) << "ulimit -s " << kib;
      }
    }
  }
}

}  // namespace
}  // namespace zarn
