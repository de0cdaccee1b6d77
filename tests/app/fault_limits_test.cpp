// Tight resource limits on a real run: whatever the limit takes away, the run ends normally or
// with the "Out of memory" report, never by a signal or an abort.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/fault_child_process.h"
#include "support/bmp_builder.h"
#include "support/temp_dir.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZARN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZARN_ADDRESS_SANITIZER 1
#endif
#endif

namespace zarn {
namespace {

namespace fs = std::filesystem;
using testing::FaultChild;
using testing::HasReportLine;
using testing::TempDir;

enum class Outcome { NormalRun, OutOfMemory, NotStarted };

struct LimitedRun {
  Outcome outcome = Outcome::NotStarted;
  std::string failure;  // empty unless the run ended in neither sound way
};

// One run under limit in a directory of two icons and one refused file, so that the loader,
// its refusal and both saves all allocate.
LimitedRun RunUnderLimit(int resource, rlim_t bytes) {
  TempDir dir;
  testing::WriteFile(dir / "A.BMP", testing::BuildIconBmp(testing::DistinctPicture(1)));
  testing::WriteFile(dir / "B.BMP", testing::BuildIconBmp(testing::DistinctPicture(2)));
  testing::WriteFile(dir / "C.BMP", std::vector<std::uint8_t>{'n', 'o'});
  testing::ChildSetup setup;
  setup.limits.emplace_back(resource, bytes);
  FaultChild child(dir.path(), setup);
  child.WriteInput("kkk");
  const int status = child.Finish(std::chrono::seconds(20));
  LimitedRun run;
  const std::string& errors = child.errors();
  if (status == testing::kChildCannotExec &&
      (errors.find("error while loading shared libraries") != std::string::npos ||
       errors.find("cannot allocate") != std::string::npos)) {
    return run;  // the dynamic loader found no room: the program never ran
  }
  const bool leftovers = !testing::TemporaryFilesIn(dir.path()).empty();
  if (status == 0 && child.output().find("--Done--") != std::string::npos && !leftovers) {
    run.outcome = Outcome::NormalRun;
  } else if (status == 7 && HasReportLine(child.output(), "Out of memory") && !leftovers) {
    run.outcome = Outcome::OutOfMemory;
  } else {
    run.failure = "status " + std::to_string(status) +
                  (leftovers ? ", a temporary file left" : "") + "\nout: " + child.output() +
                  "\nerr: " + errors;
  }
  return run;
}

TEST(TightLimits, AddressSpaceOnlyEverEndsNormallyOrOutOfMemory) {
#ifdef ZARN_ADDRESS_SANITIZER
  GTEST_SKIP() << "the sanitizer's shadow memory cannot live under an address space limit";
#else
  // From a limit the run fits in, down in small steps until the program no longer starts:
  // every limit in between fails some allocation somewhere, the console's included.
  constexpr rlim_t kStepBytes = 16 * 1024;
  int outOfMemory = 0;
  int normal = 0;
  for (rlim_t limit = 8 * 1024 * 1024; limit > kStepBytes; limit -= kStepBytes) {
    const LimitedRun run = RunUnderLimit(RLIMIT_AS, limit);
    ASSERT_EQ(run.failure, "") << "ulimit -v " << limit / 1024;
    if (run.outcome == Outcome::NotStarted) {
      break;
    }
    ++(run.outcome == Outcome::OutOfMemory ? outOfMemory : normal);
  }
  EXPECT_GT(normal, 0);
  EXPECT_GT(outOfMemory, 0) << "no limit between a normal run and none made an allocation fail";
#endif
}

TEST(TightLimits, SmallStackOnlyEverEndsNormallyOrOutOfMemory) {
  // Below about 16 KiB even /bin/true dies before main; the stack's start moves with each run,
  // so each limit is tried a few times.
  for (const rlim_t kib : {20, 24, 32, 48}) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      const LimitedRun run = RunUnderLimit(RLIMIT_STACK, kib * 1024);
      ASSERT_EQ(run.failure, "") << "ulimit -s " << kib;
    }
  }
}

}  // namespace
}  // namespace zarn
