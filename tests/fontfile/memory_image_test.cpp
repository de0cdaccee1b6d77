#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fontfile/icon_tables.h"
#include "platform/files/atomic_file.h"
#include "platform/files/pending_file.h"
#include "support/child_process.h"
#include "support/raised_by.h"
#include "support/temp_dir.h"
#include "support/tmpfs.h"

namespace zarn {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::RaisedBy;
using testing::ReadFile;
using testing::RunInChild;
using testing::ScopedWorkingDirectory;
using testing::TempDir;
using testing::WriteFile;

// Distinct bytes, so a shifted, cut or reordered copy shows.
Bytes PatternBytes(std::size_t count, std::uint8_t seed) {
  Bytes bytes(count);
  for (std::size_t i = 0; i < count; ++i) {
    bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251 + seed);
  }
  return bytes;
}

std::set<std::string> EntriesOf(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

mode_t PermissionBitsOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0);
  return status.st_mode & 07777;
}

// The error a save raises, or nothing when it succeeds.
std::optional<ErrorNumber> SaveError(std::string_view name, const Bytes& data,
                                     std::uint16_t length) {
  return RaisedBy([&] { SaveMemoryImage(name, kBigTableSegment, 0, length, data); });
}

int ErrorStatus(const std::optional<ErrorNumber>& error) {
  return error ? static_cast<int>(*error) : 0;
}

TEST(MemoryImageFile, HeaderThenExactlyTheDataAndNothingAfter) {
  struct Case {
    std::uint16_t segment;
    std::size_t length;
    std::uint8_t lengthLow;
    std::uint8_t lengthHigh;
    std::size_t fileBytes;
  };
  for (const Case& c : {Case{kBigTableSegment, kBigTableBytes, 0x30, 0x1B, 6967},
                        Case{kSmallTableSegment, kSmallTableBytes, 0xB0, 0x0D, 3511}}) {
    SCOPED_TRACE(c.length);
    TempDir dir;
    ScopedWorkingDirectory cwd(dir.path());
    // More data than the length: only length bytes may reach the file.
    const Bytes data = PatternBytes(c.length + 5, 0x11);
    SaveMemoryImage("ZarnBig.fnt", c.segment, 0, static_cast<std::uint16_t>(c.length), data);

    const Bytes file = ReadFile(dir / "ZarnBig.fnt");
    ASSERT_EQ(file.size(), c.fileBytes);
    const Bytes header = {0xFD,
                          static_cast<std::uint8_t>(c.segment & 0xFF),
                          static_cast<std::uint8_t>(c.segment >> 8),
                          0x00,
                          0x00,
                          c.lengthLow,
                          c.lengthHigh};
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 7), header);
    EXPECT_TRUE(std::equal(file.begin() + 7, file.end(), data.begin()));
    EXPECT_EQ(file.back(), data[c.length - 1]);
    EXPECT_EQ(EntriesOf(dir.path()), std::set<std::string>{"ZarnBig.fnt"});
  }
}

TEST(MemoryImageFile, SegmentAndOffsetAreLittleEndian) {
  TempDir dir;
  ScopedWorkingDirectory cwd(dir.path());
  const Bytes data = {0xAA, 0xBB};
  SaveMemoryImage("x.fnt", 0x1234, 0xBEEF, 2, data);
  EXPECT_EQ(ReadFile(dir / "x.fnt"), (Bytes{0xFD, 0x34, 0x12, 0xEF, 0xBE, 0x02, 0x00, 0xAA, 0xBB}));
}

TEST(MemoryImageFile, TwoSavesOfTheSameTableGiveIdenticalFiles) {
  TempDir dir;
  ScopedWorkingDirectory cwd(dir.path());
  const Bytes data = PatternBytes(kBigTableBytes, 0x42);
  SaveMemoryImage("a.fnt", kBigTableSegment, 0, kBigTableBytes, data);
  SaveMemoryImage("b.fnt", kBigTableSegment, 0, kBigTableBytes, data);
  EXPECT_EQ(ReadFile(dir / "a.fnt"), ReadFile(dir / "b.fnt"));
}

TEST(MemoryImageFile, DataShorterThanTheLengthIsRefusedAndNothingIsWritten) {
  TempDir dir;
  ScopedWorkingDirectory cwd(dir.path());
  EXPECT_EQ(SaveError("ZarnBig.fnt", PatternBytes(kBigTableBytes - 1, 0), kBigTableBytes),
            ErrorNumber::IllegalFunctionCall);
  EXPECT_TRUE(EntriesOf(dir.path()).empty());
}

TEST(MemoryImageReplace, LongerEarlierFileIsReplacedByExactlyTheImage) {
  TempDir dir;
  ScopedWorkingDirectory cwd(dir.path());
  WriteFile(dir / "ZarnBig.fnt", Bytes(10000, 0xEE));
  const Bytes data = PatternBytes(kBigTableBytes, 0x05);
  SaveMemoryImage("ZarnBig.fnt", kBigTableSegment, 0, kBigTableBytes, data);
  const Bytes file = ReadFile(dir / "ZarnBig.fnt");
  ASSERT_EQ(file.size(), 6967u);
  EXPECT_TRUE(std::equal(file.begin() + 7, file.end(), data.begin()));
  EXPECT_EQ(EntriesOf(dir.path()), std::set<std::string>{"ZarnBig.fnt"});
}

TEST(MemoryImageReplace, PermissionBitsOfTheEarlierFileAreKept) {
  TempDir dir;
  ScopedWorkingDirectory cwd(dir.path());
  WriteFile(dir / "ZarnBig.fnt", Bytes(3, 1));
  for (const mode_t earlier : {mode_t{0640}, mode_t{06755}}) {
    ASSERT_EQ(chmod((dir / "ZarnBig.fnt").c_str(), earlier), 0);
    SaveMemoryImage("ZarnBig.fnt", kBigTableSegment, 0, 3, Bytes(3, 2));
    // Set-user-ID and set-group-ID do not pass to a file that may have another owner.
    EXPECT_EQ(PermissionBitsOf(dir / "ZarnBig.fnt"), earlier & 0777u);
  }
}

TEST(MemoryImageReplace, NewFileGetsTheUmaskAppliedToReadWriteForAll) {
  TempDir dir;
  ScopedWorkingDirectory cwd(dir.path());
  const mode_t previous = umask(027);
  SaveMemoryImage("ZarnBig.fnt", kBigTableSegment, 0, 3, Bytes(3, 2));
  umask(previous);
  EXPECT_EQ(PermissionBitsOf(dir / "ZarnBig.fnt"), 0640u);
}

// Names that must not be replaced: the error, and nothing in the directory changes.
TEST(MemoryImageReplace, RefusedNamesLeaveEverythingAsItWas) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> prepare;
    const char* name;
    ErrorNumber error;
  };
  const Bytes earlier = PatternBytes(100, 0x77);
  const std::vector<Case> cases = {
      {"read-only file (refused for root as well)",
       [&](const fs::path& d) {
         WriteFile(d / "ZarnBig.fnt", earlier);
         chmod((d / "ZarnBig.fnt").c_str(), 0444);
       },
       "ZarnBig.fnt", ErrorNumber::PathFileAccessError},
      {"directory", [](const fs::path& d) { fs::create_directory(d / "ZarnBig.fnt"); },
       "ZarnBig.fnt", ErrorNumber::PathFileAccessError},
      {"fifo", [](const fs::path& d) { mkfifo((d / "ZarnBig.fnt").c_str(), 0644); }, "ZarnBig.fnt",
       ErrorNumber::PathFileAccessError},
      {"symbolic link to a regular file",
       [&](const fs::path& d) {
         WriteFile(d / "target.fnt", earlier);
         fs::create_symlink("target.fnt", d / "ZarnBig.fnt");
       },
       "ZarnBig.fnt", ErrorNumber::PathFileAccessError},
      {"dangling symbolic link",
       [](const fs::path& d) { fs::create_symlink("nowhere.fnt", d / "ZarnBig.fnt"); },
       "ZarnBig.fnt", ErrorNumber::PathFileAccessError},
      {"missing directory", [](const fs::path&) {}, "nodir/ZarnBig.fnt", ErrorNumber::PathNotFound},
      {"name ending in a slash", [](const fs::path&) {}, "ZarnBig.fnt/",
       ErrorNumber::PathFileAccessError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ScopedWorkingDirectory cwd(dir.path());
    c.prepare(dir.path());
    const std::set<std::string> entriesBefore = EntriesOf(dir.path());
    const fs::file_status statusBefore = fs::symlink_status(dir / "ZarnBig.fnt");

    EXPECT_EQ(SaveError(c.name, PatternBytes(kBigTableBytes, 0), kBigTableBytes), c.error);

    EXPECT_EQ(EntriesOf(dir.path()), entriesBefore);
    EXPECT_EQ(fs::symlink_status(dir / "ZarnBig.fnt").type(), statusBefore.type());
    for (const char* kept : {"ZarnBig.fnt", "target.fnt"}) {
      if (fs::is_regular_file(fs::symlink_status(dir / kept))) {
        EXPECT_EQ(ReadFile(dir / kept), earlier) << kept;
      }
    }
  }
}

TEST(MemoryImageReplace, ReadOnlyFileIsKeptWithItsMode) {
  TempDir dir;
  ScopedWorkingDirectory cwd(dir.path());
  WriteFile(dir / "ZarnBig.fnt", Bytes(9, 9));
  ASSERT_EQ(chmod((dir / "ZarnBig.fnt").c_str(), 0444), 0);
  EXPECT_EQ(SaveError("ZarnBig.fnt", Bytes(3, 3), 3), ErrorNumber::PathFileAccessError);
  EXPECT_EQ(PermissionBitsOf(dir / "ZarnBig.fnt"), 0444u);
  EXPECT_EQ(ReadFile(dir / "ZarnBig.fnt"), Bytes(9, 9));
}

// A file size limit cuts the data write short: "Disk full", and the good file survives.
TEST(MemoryImageReplace, FileSizeLimitGivesDiskFullAndKeepsTheEarlierFile) {
  TempDir dir;
  const Bytes earlier = PatternBytes(kBigTableBytes + 7, 0x33);
  WriteFile(dir / "ZarnBig.fnt", earlier);
  const int status = RunInChild([&] {
    ScopedWorkingDirectory cwd(dir.path());
    signal(SIGXFSZ, SIG_IGN);  // as the program's start does
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    return ErrorStatus(SaveError("ZarnBig.fnt", PatternBytes(kBigTableBytes, 0), kBigTableBytes));
  });
  EXPECT_EQ(status, static_cast<int>(ErrorNumber::DiskFull));
  EXPECT_EQ(ReadFile(dir / "ZarnBig.fnt"), earlier);
  EXPECT_EQ(EntriesOf(dir.path()), std::set<std::string>{"ZarnBig.fnt"});
}

constexpr int kEndedBySignalHandler = 42;

void RemovePendingAndExit(int) {
  platform::RemovePendingFileFromSignalHandler();
  _exit(kEndedBySignalHandler);
}

// The run ended by a signal in the middle of the data write: the handler removes the
// temporary file, and the good file survives.
TEST(MemoryImageReplace, SignalDuringTheWriteLeavesNoTemporaryFile) {
  TempDir dir;
  const Bytes earlier = PatternBytes(500, 0x44);
  WriteFile(dir / "ZarnBig.fnt", earlier);
  const int status = RunInChild([&] {
    ScopedWorkingDirectory cwd(dir.path());
    struct sigaction action {};
    action.sa_handler = RemovePendingAndExit;
    sigemptyset(&action.sa_mask);
    sigaction(SIGXFSZ, &action, nullptr);
    // The header fits exactly, so the data write starts at the limit and draws the signal.
    const rlimit limit{kMemoryImageHeaderBytes, kMemoryImageHeaderBytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    SaveError("ZarnBig.fnt", PatternBytes(kBigTableBytes, 0), kBigTableBytes);
    return 0;
  });
  EXPECT_EQ(status, kEndedBySignalHandler);
  EXPECT_EQ(ReadFile(dir / "ZarnBig.fnt"), earlier);
  EXPECT_EQ(EntriesOf(dir.path()), std::set<std::string>{"ZarnBig.fnt"});
}

TEST(MemoryImageReplace, NoFreeDescriptorGivesTooManyFiles) {
  for (const bool earlierExists : {false, true}) {
    SCOPED_TRACE(earlierExists ? "earlier file" : "new file");
    TempDir dir;
    if (earlierExists) {
      WriteFile(dir / "ZarnBig.fnt", Bytes(5, 5));
    }
    const std::set<std::string> entriesBefore = EntriesOf(dir.path());
    const int status = RunInChild([&] {
      ScopedWorkingDirectory cwd(dir.path());
      const int lowestFree = open("/dev/null", O_RDONLY | O_CLOEXEC);
      close(lowestFree);
      rlimit limit{};
      getrlimit(RLIMIT_NOFILE, &limit);
      limit.rlim_cur = static_cast<rlim_t>(lowestFree);
      setrlimit(RLIMIT_NOFILE, &limit);
      return ErrorStatus(SaveError("ZarnBig.fnt", Bytes(3, 3), 3));
    });
    EXPECT_EQ(status, static_cast<int>(ErrorNumber::TooManyFiles));
    EXPECT_EQ(EntriesOf(dir.path()), entriesBefore);
  }
}

TEST(MemoryImageReplace, FullFilesystemGivesDiskFullAndKeepsTheEarlierFile) {
  TempDir dir;
  const fs::path mountPoint = dir / "small";
  const testing::Tmpfs tmpfs(mountPoint, "size=16k");
  if (!tmpfs.mounted()) {
    GTEST_SKIP() << "cannot mount a 16 KiB tmpfs here (needs root with CAP_SYS_ADMIN): "
                 << tmpfs.failure();
  }
  const Bytes earlier = PatternBytes(300, 0x55);
  WriteFile(mountPoint / "ZarnBig.fnt", earlier);
  {
    const int filler = open((mountPoint / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(filler, 0);
    const Bytes chunk(1024, 0xFF);
    while (write(filler, chunk.data(), chunk.size()) > 0) {
    }
    close(filler);
  }
  const std::set<std::string> entriesBefore = EntriesOf(mountPoint);

  EXPECT_EQ(SaveError((mountPoint / "ZarnBig.fnt").string(), PatternBytes(kBigTableBytes, 0),
                      kBigTableBytes),
            ErrorNumber::DiskFull);

  EXPECT_EQ(ReadFile(mountPoint / "ZarnBig.fnt"), earlier);
  EXPECT_EQ(EntriesOf(mountPoint), entriesBefore);
}

TEST(MemoryImageReplace, ReadOnlyFilesystemGivesPermissionDenied) {
  TempDir dir;
  const fs::path mountPoint = dir / "small";
  const testing::Tmpfs tmpfs(mountPoint, "size=16k");
  if (!tmpfs.mounted()) {
    GTEST_SKIP() << "cannot mount a tmpfs here (needs root with CAP_SYS_ADMIN): "
                 << tmpfs.failure();
  }
  const Bytes earlier = PatternBytes(300, 0x66);
  WriteFile(mountPoint / "ZarnBig.fnt", earlier);
  ASSERT_EQ(tmpfs.MakeReadOnly(), "");
  for (const char* name : {"ZarnBig.fnt", "ZarnSmal.fnt"}) {  // replaced and new
    SCOPED_TRACE(name);
    EXPECT_EQ(SaveError((mountPoint / name).string(), Bytes(3, 3), 3),
              ErrorNumber::PermissionDenied);
  }
  EXPECT_EQ(ReadFile(mountPoint / "ZarnBig.fnt"), earlier);
  EXPECT_EQ(EntriesOf(mountPoint), std::set<std::string>{"ZarnBig.fnt"});
}

TEST(PendingFile, SignalHandlerRemovesOnlyWhatIsRegistered) {
  TempDir dir;
  const std::string name = ".ZarnBig.fnt.abcdef";
  const fs::path file = dir / name;
  WriteFile(file, Bytes(1, 1));
  const int directory = open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(directory, 0);
  platform::RemovePendingFileFromSignalHandler();  // nothing registered: nothing happens
  EXPECT_TRUE(fs::exists(file));

  ASSERT_GE(platform::RegisterPendingFile(directory, name), 0);
  platform::ClearPendingFile();
  platform::RemovePendingFileFromSignalHandler();
  EXPECT_TRUE(fs::exists(file));

  // Several at once (a save's files are all written before the first rename); one forgotten.
  const std::string second = ".ZarnSmal.fnt.abcdef";
  const std::string third = ".ZarnSmal.fnt.ghijkl";
  WriteFile(dir / second, Bytes(1, 1));
  WriteFile(dir / third, Bytes(1, 1));
  ASSERT_GE(platform::RegisterPendingFile(directory, name), 0);
  const int forgotten = platform::RegisterPendingFile(directory, second);
  ASSERT_GE(forgotten, 0);
  ASSERT_GE(platform::RegisterPendingFile(directory, third), 0);
  platform::ForgetPendingFile(forgotten);
  platform::RemovePendingFileFromSignalHandler();
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(fs::exists(dir / second));
  EXPECT_FALSE(fs::exists(dir / third));
  EXPECT_LT(platform::RegisterPendingFile(directory, std::string(NAME_MAX + 1, 'x')), 0);
  close(directory);
}

}  // namespace
}  // namespace zarn
