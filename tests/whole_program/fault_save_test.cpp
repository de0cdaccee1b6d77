// The save on each filesystem of the table, under what ends runs for real: signals at random
// moments (SIGKILL included), a signal while the flush is held up, another run's temporary file
// beside it, an earlier file that vanishes between two checks. Afterwards there is never a
// temporary file, and every font file there is is complete.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/bmp_builder.h"
#include "support/font_expectation.h"
#include "support/process.h"
#include "support/report_line.h"
#include "support/strace.h"
#include "support/test_volume.h"

namespace zarn {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::steady_clock;
using testing::kEarlierBig;
using testing::kEarlierSmall;
using testing::ProcessOptions;
using testing::ProgramChild;
using testing::StraceProgram;
using testing::TemporaryFilesIn;
using testing::TestVolume;
using testing::UnderStrace;

// Signals that end a process; all but SIGKILL are caught by the program's own handler.
struct EndingSignal {
  const char* name;
  int number;
};
const EndingSignal kEndingSignals[] = {
    {"SIGKILL", SIGKILL}, {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT},   {"SIGHUP", SIGHUP},
    {"SIGQUIT", SIGQUIT}, {"SIGUSR1", SIGUSR1}, {"SIGUSR2", SIGUSR2}, {"SIGALRM", SIGALRM},
    {"SIGXCPU", SIGXCPU}, {"SIGPWR", SIGPWR},   {"SIGPROF", SIGPROF}, {"SIGRTMIN", SIGRTMIN},
};

class SaveOnVolume : public ::testing::TestWithParam<testing::VolumeCase> {
 protected:
  void SetUp() override {
    volume_ = std::make_unique<TestVolume>(GetParam().kind);
    if (!volume_->unavailable().empty()) {
      GTEST_SKIP() << volume_->unavailable();
    }
    slots_ = {testing::DistinctPicture(7)};
    testing::WriteFile(dir() / "A.BMP", testing::BuildIconBmp(slots_.front()));
    // A signal with a core dump as its default action must not leave a core file behind.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
  }

  const fs::path& dir() const { return volume_->path(); }

  // Written anew, as fusefat does not truncate a file opened for writing.
  void PutEarlierFiles() {
    fs::remove(dir() / "ZarnBig.fnt");
    fs::remove(dir() / "ZarnSmal.fnt");
    testing::WriteFile(dir() / "ZarnBig.fnt", kEarlierBig);
    testing::WriteFile(dir() / "ZarnSmal.fnt", kEarlierSmall);
  }

  // Each font file present is the earlier one or the complete new one.
  void ExpectOnlyWholeFontFiles() {
    const std::pair<const char*, std::vector<std::uint8_t>> files[] = {
        {"ZarnBig.fnt", testing::ExpectedBigFont(slots_)},
        {"ZarnSmal.fnt", testing::ExpectedSmallFont(slots_)}};
    for (const auto& [name, expected] : files) {
      if (fs::exists(dir() / name)) {
        const std::vector<std::uint8_t> found = testing::ReadFile(dir() / name);
        EXPECT_TRUE(found == expected || found == kEarlierBig || found == kEarlierSmall)
            << name << " is cut or mixed: " << found.size() << " bytes";
      }
    }
  }

  void ExpectNewFontFiles() {
    EXPECT_EQ(testing::FontDifference(testing::ReadFile(dir() / "ZarnBig.fnt"),
                                      testing::ExpectedBigFont(slots_), 580),
              "");
    EXPECT_EQ(testing::FontDifference(testing::ReadFile(dir() / "ZarnSmal.fnt"),
                                      testing::ExpectedSmallFont(slots_), 292),
              "");
  }

  // Whether the child is in the flush of a save: in fsync, holding a file of the volume open
  // other than the icon (the temporary file, named or not).
  // Polls for up to ten seconds until the child is held in the flush of its first save.
  bool WaitUntilFlushing(pid_t pid) const {
    const auto deadline = steady_clock::now() + std::chrono::seconds(10);
    while (!IsFlushing(pid) && steady_clock::now() < deadline) {
      std::this_thread::sleep_for(milliseconds(2));
    }
    return IsFlushing(pid);
  }

  bool IsFlushing(pid_t pid) const {
    if (!testing::IsInSystemCall(pid, SYS_fsync)) {
      return false;
    }
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fds, error)) {
      const fs::path target = fs::read_symlink(entry.path(), error);
      const std::string shown = target.string();
      if (!error && shown.rfind(dir().string() + "/", 0) == 0 && target.filename() != "A.BMP") {
        return true;
      }
    }
    return false;
  }

  std::unique_ptr<TestVolume> volume_;
  std::vector<testing::IconPicture> slots_;
};

// On FAT through FUSE the mode cannot be changed (fchmod is ENOSYS), and every run after the
// first used to end with "Disk full".
TEST_P(SaveOnVolume, RunAfterRunReplacesTheFontFiles) {
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    const testing::ProcessResult result = testing::RunProgram(dir());
    EXPECT_EQ(result.exitStatus, 0) << result.standardOutput << result.standardError;
    ExpectNewFontFiles();
    EXPECT_EQ(TemporaryFilesIn(dir()), std::vector<std::string>{});
  }
}

// A few hundred runs, each sent one signal of the table at a random moment of its life. Whatever
// a SIGKILL left, the next run removes; a caught signal leaves nothing at all.
TEST_P(SaveOnVolume, SignalsAtRandomMomentsLeaveNoTemporaryFileAfterTheNextRun) {
  PutEarlierFiles();
  // How long a whole run takes here, to spread the signals over it: the middle of five runs, as
  // one run slowed by a busy machine would spread most signals past the end of the others.
  std::array<milliseconds, 5> runs{};
  for (milliseconds& taken : runs) {
    const auto start = steady_clock::now();
    ASSERT_EQ(testing::RunProgram(dir()).exitStatus, 0);
    taken = std::chrono::duration_cast<milliseconds>(steady_clock::now() - start + milliseconds(1));
  }
  std::nth_element(runs.begin(), runs.begin() + 2, runs.end());
  const milliseconds typical = runs[2];
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<long> moment(0, typical.count() * 750);

  constexpr int kRounds = 20;
  int endedBySignal = 0;
  for (int round = 0; round < kRounds; ++round) {
    for (const EndingSignal& signal : kEndingSignals) {
      ProcessOptions setup;
      setup.withoutLeakCheck = true;
      ProgramChild child(dir(), setup);
      std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
      kill(child.pid(), signal.number);
      const int status = child.Finish();
      if (status == 128 + signal.number) {
        ++endedBySignal;
      } else {
        ASSERT_EQ(status, 0) << signal.name << ": " << child.output() << child.errors();
      }
    }
  }
  const std::size_t leftBehind = TemporaryFilesIn(dir()).size();
  std::printf("%d of %zu runs ended by their signal; %zu temporary files before the next run\n",
              endedBySignal, kRounds * std::size(kEndingSignals), leftBehind);
  EXPECT_GT(endedBySignal, kRounds * static_cast<int>(std::size(kEndingSignals)) / 8)
      << "too few signals came while the run was going";
  ExpectOnlyWholeFontFiles();

  ASSERT_EQ(testing::RunProgram(dir()).exitStatus, 0);
  EXPECT_EQ(TemporaryFilesIn(dir()), std::vector<std::string>{});
  ExpectNewFontFiles();
}

// The flush is held up for half a second (strace's fault injection); a signal then, caught by the
// program's handler, must leave no temporary file even before any other run.
TEST_P(SaveOnVolume, SignalDuringTheFlushLeavesNoTemporaryFile) {
  const std::string strace = StraceProgram();
  if (strace.empty()) {
    GTEST_SKIP() << "strace is missing (Debian package strace)";
  }
  for (const int number : {SIGTERM, SIGUSR1, SIGRTMIN + 1}) {
    SCOPED_TRACE(number);
    PutEarlierFiles();
    const ProcessOptions setup = UnderStrace(strace, "fsync", "delay_enter=500000");
    ProgramChild child(dir(), setup);
    ASSERT_TRUE(WaitUntilFlushing(child.pid()))
        << "the run never reached the flush of its first save";
    kill(child.pid(), number);
    EXPECT_EQ(child.Finish(), 128 + number) << child.output() << child.errors();
    EXPECT_EQ(TemporaryFilesIn(dir()), std::vector<std::string>{});
    EXPECT_EQ(testing::ReadFile(dir() / "ZarnBig.fnt"), kEarlierBig);
    EXPECT_EQ(testing::ReadFile(dir() / "ZarnSmal.fnt"), kEarlierSmall);
  }
}

// SIGKILL while the first flush is held up: where the filesystem has unnamed files (O_TMPFILE)
// nothing is left at all, not even for a next run to remove (which takes only its own user's
// files); elsewhere the next run removes what is left.
TEST_P(SaveOnVolume, SigkillDuringTheFlushLeavesNothingWhereFilesMayBeUnnamed) {
  const std::string strace = StraceProgram();
  if (strace.empty()) {
    GTEST_SKIP() << "strace is missing (Debian package strace)";
  }
  PutEarlierFiles();
  const ProcessOptions setup = UnderStrace(strace, "fsync", "delay_enter=500000");
  ProgramChild child(dir(), setup);
  ASSERT_TRUE(WaitUntilFlushing(child.pid()))
      << "the run never reached the flush of its first save";
  kill(child.pid(), SIGKILL);
  EXPECT_EQ(child.Finish(), 128 + SIGKILL);
  const bool unnamed = GetParam().kind == testing::VolumeKind::TemporaryDirectory ||
                       GetParam().kind == testing::VolumeKind::Tmpfs;
  EXPECT_EQ(TemporaryFilesIn(dir()).empty(), unnamed);
  EXPECT_EQ(testing::ReadFile(dir() / "ZarnBig.fnt"), kEarlierBig);
  EXPECT_EQ(testing::ReadFile(dir() / "ZarnSmal.fnt"), kEarlierSmall);
  ASSERT_EQ(testing::RunProgram(dir()).exitStatus, 0);
  EXPECT_EQ(TemporaryFilesIn(dir()), std::vector<std::string>{});
}

// Another run's temporary file is kept while that run goes on (it holds the lock); one whose run
// has ended is removed. Only files provably a save's are taken: of the name form, no larger than
// the font, this user's. Others' hidden backups, and names that only look alike, are kept.
TEST_P(SaveOnVolume, RemovesOnlyTheTemporaryFilesOfEndedRuns) {
  const std::vector<std::uint8_t> content(100, 0x5A);
  const char* const live = ".bmpzarn~ZarnBig.fnt~LiveRn.tmp";
  const char* const ended[] = {".bmpzarn~ZarnBig.fnt~Ended1.tmp",
                               ".bmpzarn~ZarnSmal.fnt~Ended2.tmp"};
  const char* const kept[] = {".ZarnBig.fnt.backup",
                              ".ZarnSmal.fnt.orig01",
                              ".ZarnBig.fnt.ZdyJOY",
                              ".ZarnBig.fnt.Ended1",
                              ".bmpzarn~ZarnBig.fnt~toolong7.tmp",
                              ".bmpzarn~ZarnBig.fnt~ab-def.tmp",
                              ".bmpzarn~Other.fnt~Ended3.tmp",
                              ".bmpzarn~ZarnBig.fnt~Ended4"};
  for (const char* name : {live, ended[0], ended[1]}) {
    testing::WriteFile(dir() / name, content);
  }
  for (const char* name : kept) {
    testing::WriteFile(dir() / name, content);
  }
  const char* const larger = ".bmpzarn~ZarnBig.fnt~Large1.tmp";
  testing::WriteFile(dir() / larger, std::vector<std::uint8_t>(6968, 0x5A));
  // Another user's file of the form, where the filesystem has owners and this test may give one.
  const char* const others = ".bmpzarn~ZarnSmal.fnt~Nobody.tmp";
  testing::WriteFile(dir() / others, content);
  const bool othersOwned = chown((dir() / others).c_str(), 65534, 65534) == 0;
  chmod((dir() / others).c_str(), 0400);
  const int held = open((dir() / live).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);

  const testing::ProcessResult result = testing::RunProgram(dir());
  close(held);
  EXPECT_EQ(result.exitStatus, 0) << result.standardOutput << result.standardError;
  ExpectNewFontFiles();
  EXPECT_EQ(testing::ReadFile(dir() / live), content);
  for (const char* name : ended) {
    EXPECT_FALSE(fs::exists(dir() / name)) << name;
  }
  for (const char* name : kept) {
    EXPECT_TRUE(fs::exists(dir() / name)) << name;
  }
  EXPECT_TRUE(fs::exists(dir() / larger));
  EXPECT_EQ(fs::exists(dir() / others), othersOwned);
}

INSTANTIATE_TEST_SUITE_P(Filesystems, SaveOnVolume, ::testing::ValuesIn(testing::kVolumes),
                         [](const auto& info) { return std::string(info.param.name); });

// rsync copies into the folder through a hidden file named ".ZarnBig.fnt.XXXXXX" while runs go on:
// no run takes it for its own, and the copy arrives.
TEST(SaveBesideACopyInFlight, LeavesRsyncsFileAlone) {
  if (access("/usr/bin/rsync", X_OK) != 0) {
    GTEST_SKIP() << "rsync is missing (Debian package rsync)";
  }
  testing::TempDir dir;
  testing::TempDir source;
  testing::WriteFile(dir / "A.BMP", testing::BuildIconBmp(testing::DistinctPicture(5)));
  std::vector<std::uint8_t> copied(96 * 1024);
  for (std::size_t i = 0; i < copied.size(); ++i) {
    copied[i] = static_cast<std::uint8_t>(i * 13);
  }
  testing::WriteFile(source / "ZarnBig.fnt", copied);
  ProcessOptions copy;
  copy.program = "/usr/bin/rsync";
  copy.arguments = {"--bwlimit=48", (source / "ZarnBig.fnt").string(), dir.path().string() + "/"};
  copy.timeout = std::chrono::seconds(30);
  ProgramChild rsync(source.path(), copy);
  int runs = 0;
  while (kill(rsync.pid(), 0) == 0 && runs < 400) {
    const std::vector<std::string> temporaries = TemporaryFilesIn(dir.path());
    ASSERT_EQ(testing::RunProgram(dir.path()).exitStatus, 0);
    ++runs;
    if (std::ranges::any_of(
            temporaries,
            [](const std::string& name) { return name.starts_with(".ZarnBig.fnt."); }) &&
        runs > 20) {
      break;  // runs went on beside its file long enough
    }
  }
  EXPECT_EQ(rsync.Finish(), 0) << rsync.output() << rsync.errors();
  EXPECT_EQ(testing::ReadFile(dir / "ZarnBig.fnt"), copied);
  std::printf("%d runs beside the copy in flight\n", runs);
}

// The earlier file is seen, then gone at the access check (another run's rename in flight on a
// FUSE volume, or a removal): the save goes on as for a new file. strace makes the check see
// the file gone.
TEST(SaveOfAVanishingFile, GoesOnAsIfThereWereNoEarlierFile) {
  const std::string strace = StraceProgram();
  if (strace.empty()) {
    GTEST_SKIP() << "strace is missing (Debian package strace)";
  }
  testing::TempDir dir;
  const std::vector<testing::IconPicture> slots = {testing::DistinctPicture(3)};
  testing::WriteFile(dir / "A.BMP", testing::BuildIconBmp(slots.front()));
  testing::WriteFile(dir / "ZarnBig.fnt", kEarlierBig);
  const ProcessOptions setup = UnderStrace(strace, "faccessat,faccessat2", "error=ENOENT");
  ProgramChild child(dir.path(), setup);
  EXPECT_EQ(child.Finish(), 0) << child.output() << child.errors();
  EXPECT_EQ(testing::FontDifference(testing::ReadFile(dir / "ZarnBig.fnt"),
                                    testing::ExpectedBigFont(slots), 580),
            "");
  EXPECT_EQ(TemporaryFilesIn(dir.path()), std::vector<std::string>{});
}

// The renames fail (strace makes them): at the first, both earlier files stay; at the second,
// the one window left, the big file is the new one and the small the earlier. Either is
// reported as the failure table says, no temporary file is left, and the account on standard
// error says which files are new.
TEST(SaveOfThePair, ARenameThatFailsLeavesThePairOrOnlyTheBigFileNew) {
  const std::string strace = StraceProgram();
  if (strace.empty()) {
    GTEST_SKIP() << "strace is missing (Debian package strace)";
  }
  const std::vector<testing::IconPicture> slots = {testing::DistinctPicture(6)};
  const std::string saving =
      "the run ended with Device I/O error while saving ZarnBig.fnt and ZarnSmal.fnt; ";
  const std::string accounts[] = {
      saving + "no font file was written, the earlier ones are unchanged\n",
      saving +
          "ZarnBig.fnt was written but ZarnSmal.fnt was not, so the pair no longer matches: "
          "running bmpzarn again mends it\n"};
  for (const int failing : {1, 2}) {
    SCOPED_TRACE(failing);
    testing::TempDir dir;
    testing::WriteFile(dir / "A.BMP", testing::BuildIconBmp(slots.front()));
    testing::WriteFile(dir / "ZarnBig.fnt", kEarlierBig);
    testing::WriteFile(dir / "ZarnSmal.fnt", kEarlierSmall);
    const ProcessOptions setup = UnderStrace(strace, "rename,renameat,renameat2",
                                             "error=EIO:when=" + std::to_string(failing));
    ProgramChild child(dir.path(), setup);
    EXPECT_EQ(child.Finish(), 57) << child.output() << child.errors();
    EXPECT_TRUE(testing::HasReportLine(child.output(), "Device I/O error")) << child.output();
    EXPECT_NE(child.errors().find(accounts[failing - 1]), std::string::npos) << child.errors();
    if (failing == 1) {
      EXPECT_EQ(testing::ReadFile(dir / "ZarnBig.fnt"), kEarlierBig);
    } else {
      EXPECT_EQ(testing::FontDifference(testing::ReadFile(dir / "ZarnBig.fnt"),
                                        testing::ExpectedBigFont(slots), 580),
                "");
    }
    EXPECT_EQ(testing::ReadFile(dir / "ZarnSmal.fnt"), kEarlierSmall);
    EXPECT_EQ(TemporaryFilesIn(dir.path()), std::vector<std::string>{});
  }
}

// Sets or clears an inode flag (chattr), as only root may; false where the filesystem has none.
bool SetInodeFlag(const fs::path& file, int flag, bool on) {
  const int descriptor = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    return false;
  }
  int flags = 0;
  bool done = ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = on ? flags | flag : flags & ~flag;
    done = ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
  }
  close(descriptor);
  return done;
}

// No rename takes the place of an append-only file, nor of any file in an append-only
// directory, root's run included: the run ends before either font file is replaced, and check
// says so first.
TEST(SaveOfThePair, AnAppendOnlyTargetEndsTheRunBeforeEitherFileIsReplaced) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root to mark a file append-only";
  }
  for (const bool directoryItself : {false, true}) {
    SCOPED_TRACE(directoryItself ? "append-only directory" : "append-only ZarnSmal.fnt");
    testing::TempDir dir;
    testing::WriteFile(dir / "A.BMP", testing::BuildIconBmp(testing::DistinctPicture(6)));
    testing::WriteFile(dir / "ZarnBig.fnt", kEarlierBig);
    testing::WriteFile(dir / "ZarnSmal.fnt", kEarlierSmall);
    const fs::path marked = directoryItself ? dir.path() : dir / "ZarnSmal.fnt";
    if (!SetInodeFlag(marked, FS_APPEND_FL, true)) {
      GTEST_SKIP() << "the filesystem of " << dir.path() << " has no append-only flag";
    }
    ProcessOptions check;
    check.program = ZARNFONT_PATH;
    check.arguments = {"check"};
    const testing::ProcessResult predicted = testing::RunProgram(dir.path(), check);
    ProgramChild child(dir.path(), ProcessOptions{});
    const int status = child.Finish();
    const std::vector<std::string> left = TemporaryFilesIn(dir.path());
    ASSERT_TRUE(SetInodeFlag(marked, FS_APPEND_FL, false));
    EXPECT_EQ(predicted.exitStatus, 75) << predicted.standardOutput;
    EXPECT_EQ(status, 75) << child.output();
    EXPECT_EQ(testing::ReadFile(dir / "ZarnBig.fnt"), kEarlierBig);
    EXPECT_EQ(testing::ReadFile(dir / "ZarnSmal.fnt"), kEarlierSmall);
    EXPECT_EQ(left, std::vector<std::string>{});
  }
}

// The unnamed file is linked through its own descriptor; where that is refused (an older
// kernel, an unprivileged user) through /proc, and where neither works the save starts over
// with named temporary files. Each way ends with both new files and no temporary file.
TEST(SaveOfThePair, NamesTheUnnamedFilesWhicheverWayTheKernelAllows) {
  const std::string strace = StraceProgram();
  if (strace.empty()) {
    GTEST_SKIP() << "strace is missing (Debian package strace)";
  }
  const std::vector<testing::IconPicture> slots = {testing::DistinctPicture(7)};
  // Every other link refused (each file's first way), or every link.
  for (const char* refused : {"error=ENOENT:when=1+2", "error=ENOENT"}) {
    SCOPED_TRACE(refused);
    testing::TempDir dir;
    testing::WriteFile(dir / "A.BMP", testing::BuildIconBmp(slots.front()));
    testing::WriteFile(dir / "ZarnBig.fnt", kEarlierBig);
    ProgramChild child(dir.path(), UnderStrace(strace, "linkat", refused));
    EXPECT_EQ(child.Finish(), 0) << child.output() << child.errors();
    EXPECT_EQ(testing::FontDifference(testing::ReadFile(dir / "ZarnBig.fnt"),
                                      testing::ExpectedBigFont(slots), 580),
              "");
    EXPECT_EQ(testing::ReadFile(dir / "ZarnSmal.fnt"), testing::ExpectedSmallFont(slots));
    EXPECT_EQ(TemporaryFilesIn(dir.path()), std::vector<std::string>{});
  }
}

// Removes name in parent and everything below it, one directory descriptor at a time, as no
// path reaches the bottom of a tree deeper than the path limit.
void RemoveTree(int parent, const char* name) {
  const int directory = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (directory >= 0) {
    DIR* entries = fdopendir(directory);
    std::vector<std::string> names;
    while (const dirent* entry = entries ? readdir(entries) : nullptr) {
      if (std::string_view(entry->d_name) != "." && std::string_view(entry->d_name) != "..") {
        names.emplace_back(entry->d_name);
      }
    }
    for (const std::string& child : names) {
      if (unlinkat(directory, child.c_str(), 0) != 0) {
        RemoveTree(directory, child.c_str());
      }
    }
    entries ? closedir(entries) : close(directory);
  }
  unlinkat(parent, name, AT_REMOVEDIR);
}

// The font files are made relative to the working directory, whose path is longer than the
// host's path limit: no absolute path could name them.
TEST(SaveInADeepWorkingDirectory, WritesBothFontFiles) {
  testing::TempDir base;
  const int top = open(base.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int previous = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(top, 0);
  ASSERT_GE(previous, 0);
  ASSERT_EQ(fchdir(top), 0);
  const std::string component(200, 'd');
  std::size_t depth = base.path().string().size();
  while (depth <= PATH_MAX) {
    ASSERT_EQ(mkdir(component.c_str(), 0755), 0);
    ASSERT_EQ(chdir(component.c_str()), 0);
    depth += component.size() + 1;
  }
  const std::vector<testing::IconPicture> slots = {testing::DistinctPicture(9)};
  testing::WriteFile("A.BMP", testing::BuildIconBmp(slots.front()));
  testing::WriteFile("ZarnSmal.fnt", kEarlierSmall);  // replaced, and new
  ProgramChild child(".", ProcessOptions{});
  const int status = child.Finish();
  const std::vector<std::uint8_t> big = testing::ReadFile("ZarnBig.fnt");
  const std::vector<std::uint8_t> small = testing::ReadFile("ZarnSmal.fnt");
  const std::vector<std::string> temporaries = TemporaryFilesIn(".");
  ASSERT_EQ(fchdir(previous), 0);
  RemoveTree(top, component.c_str());
  close(top);
  close(previous);

  EXPECT_EQ(status, 0) << child.output() << child.errors();
  EXPECT_EQ(testing::FontDifference(big, testing::ExpectedBigFont(slots), 580), "");
  EXPECT_EQ(testing::FontDifference(small, testing::ExpectedSmallFont(slots), 292), "");
  EXPECT_EQ(temporaries, std::vector<std::string>{});
}

}  // namespace
}  // namespace zarn
