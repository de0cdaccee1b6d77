// Two runs in one directory at the same time, round after round. Every font file that anyone
// can open, during the runs and after them, is complete and the same as one run's output:
// never interleaved, never cut.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/bmp_builder.h"
#include "support/font_expectation.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace zarn {
namespace {

namespace fs = std::filesystem;
using testing::IconPicture;
using testing::TempDir;

constexpr int kRuns = 2;
constexpr int kRounds = 20;

TEST(ConcurrentRuns, LeaveOnlyCompleteFontFiles) {
  TempDir dir;
  std::vector<IconPicture> slots;
  for (int i = 0; i < 12; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "ICON%02d.BMP", i);
    slots.push_back(testing::DistinctPicture(static_cast<std::uint8_t>(40 + i)));
    testing::WriteFile(dir / name, testing::BuildIconBmp(slots.back()));
  }
  const std::vector<std::uint8_t> big = testing::ExpectedBigFont(slots);
  const std::vector<std::uint8_t> small = testing::ExpectedSmallFont(slots);
  ASSERT_EQ(big.size(), 6967u);
  ASSERT_EQ(small.size(), 3511u);

  std::atomic<int> running{kRuns};
  std::vector<std::vector<int>> statuses(kRuns);
  std::vector<std::thread> runners;
  for (int r = 0; r < kRuns; ++r) {
    runners.emplace_back([&, r] {
      for (int round = 0; round < kRounds; ++round) {
        statuses[r].push_back(testing::RunProgram(dir.path()).exitStatus);
      }
      --running;
    });
  }
  // Meanwhile a reader opens the files again and again: each is absent (before the first save)
  // or whole.
  int looks = 0;
  int badLooks = 0;
  while (running > 0) {
    for (const auto& [name, expected] :
         {std::pair{"ZarnBig.fnt", &big}, {"ZarnSmal.fnt", &small}}) {
      std::error_code missing;
      if (!fs::exists(dir / name, missing)) {
        continue;
      }
      ++looks;
      if (testing::ReadFile(dir / name) != *expected) {
        ++badLooks;
      }
    }
  }
  for (std::thread& runner : runners) {
    runner.join();
  }

  for (int r = 0; r < kRuns; ++r) {
    EXPECT_EQ(statuses[r], std::vector<int>(kRounds, 0)) << "run " << r;
  }
  EXPECT_GT(looks, 0);
  EXPECT_EQ(badLooks, 0) << "of " << looks << " looks at the files while they were written";
  EXPECT_EQ(testing::FontDifference(testing::ReadFile(dir / "ZarnBig.fnt"), big, 580), "");
  EXPECT_EQ(testing::FontDifference(testing::ReadFile(dir / "ZarnSmal.fnt"), small, 292), "");
  EXPECT_EQ(testing::TemporaryFilesIn(dir.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace zarn
