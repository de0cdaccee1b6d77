// The save's guarantees, on real files: an earlier file is replaced only by a complete new one,
// keeps its permission bits, and survives every refusal, full disk, limit and signal.
#include "platform/files/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/posix/pending_record.h"
#include "support/child_process.h"
#include "support/raised_by.h"
#include "support/temp_dir.h"
#include "support/tmpfs.h"

namespace zarn::platform {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Parts = std::initializer_list<std::span<const std::uint8_t>>;
using zarn::testing::EntriesOf;
using zarn::testing::PatternBytes;
using zarn::testing::RaisedBy;
using zarn::testing::ReadFile;
using zarn::testing::RunInChild;
using zarn::testing::ScopedWorkingDirectory;
using zarn::testing::TempDir;
using zarn::testing::WriteFile;

// The sizes of a big font file and of its header: the save's first part and the whole.
constexpr std::size_t kHeadBytes = 7;
constexpr std::size_t kSavedBytes = 6967;

// The braced list's array and any temporary vectors its spans view live until the end of the
// caller's full expression, so a call such as Replace(name, {Bytes(3, 2)}) has valid bytes for the
// whole save. A Parts value kept beyond that expression would dangle.
void Replace(std::string_view name, Parts parts) {
  ReplaceFileAtomically(name, std::span(parts.begin(), parts.size()));
}

// The error a replace raises, or nothing when it succeeds.
std::optional<ErrorNumber> ReplaceError(std::string_view name, Parts parts) {
  return RaisedBy([&] { Replace(name, parts); });
}

// Makes a child's exit status directly comparable with the expected error number. A save that
// raised nothing gives 0, so an unexpected success in the child fails the comparison too.
int ErrorStatus(const std::optional<ErrorNumber>& error) {
  return error ? static_cast<int>(*error) : 0;
}

// lstat does not follow a symbolic link, so the bits are those of the name itself. The mask 07777
// keeps the set-user-ID, set-group-ID and sticky bits beside the nine permission bits; with 0777 a
// set-user-ID bit that wrongly survived a save would go unseen.
mode_t PermissionBitsOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0);
  return status.st_mode & 07777;
}

TEST(AtomicReplace, LongerEarlierFileIsReplacedByExactlyThePartsInOrder) {
  TempDir dir;
  ScopedWorkingDirectory cwd(dir.path());
  // The earlier file is longer than the new one on purpose: 10000 bytes against 6967. Overwriting
  // in place without truncating would leave 3033 old bytes at the end, which the comparison of the
  // whole content would catch.
  WriteFile(dir / "ZarnBig.fnt", Bytes(10000, 0xEE));
  const Bytes head = PatternBytes(kHeadBytes, 0x90);
  const Bytes body = PatternBytes(kSavedBytes - kHeadBytes, 0x05);
  Replace("ZarnBig.fnt", {head, body});
  Bytes expected = head;
  expected.insert(expected.end(), body.begin(), body.end());
  EXPECT_EQ(ReadFile(dir / "ZarnBig.fnt"), expected);
  // The exact set of entries also shows that the save left no temporary file beside the result.
  EXPECT_EQ(EntriesOf(dir.path()), std::set<std::string>{"ZarnBig.fnt"});
}

TEST(AtomicReplace, PermissionBitsOfTheEarlierFileAreKept) {
  TempDir dir;
  ScopedWorkingDirectory cwd(dir.path());
  WriteFile(dir / "ZarnBig.fnt", Bytes(3, 1));
  // 0640 has to come through unchanged, while 06755 has to end as 0755. The mode is set anew by
  // name in each round because the replace before it may have put another file under that name.
  for (const mode_t earlier : {mode_t{0640}, mode_t{06755}}) {
    ASSERT_EQ(chmod((dir / "ZarnBig.fnt").c_str(), earlier), 0);
    Replace("ZarnBig.fnt", {Bytes(3, 2)});
    // Set-user-ID and set-group-ID do not pass to a file that may have another owner.
    EXPECT_EQ(PermissionBitsOf(dir / "ZarnBig.fnt"), earlier & 0777u);
  }
}

TEST(AtomicReplace, NewFileGetsTheUmaskAppliedToReadWriteForAll) {
  TempDir dir;
  ScopedWorkingDirectory cwd(dir.path());
  // The umask belongs to the whole process, so it is put back right after the save and before the
  // check. Read and write for all, 0666, without the bits of 027 gives 0640.
  const mode_t previous = umask(027);
  Replace("ZarnBig.fnt", {Bytes(3, 2)});
  umask(previous);
  EXPECT_EQ(PermissionBitsOf(dir / "ZarnBig.fnt"), 0640u);
}

// The caller learns each file that took new content by its rename, in the save's order; one
// that held the new bytes already is left alone and not named.
TEST(AtomicReplace, NamesEachFileItReplacedInOrder) {
  const Bytes big(5, 1);
  const Bytes small(3, 2);
  // An empty optional means that the file does not exist before the save, which is a different
  // start from a file with other content of the same length, such as Bytes(5, 9) against big.
  struct Case {
    std::optional<Bytes> earlierBig;
    std::optional<Bytes> earlierSmall;
    std::vector<std::string_view> replaced;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, {"ZarnBig.fnt", "ZarnSmal.fnt"}},
      {Bytes(5, 9), Bytes(3, 9), {"ZarnBig.fnt", "ZarnSmal.fnt"}},
      {big, Bytes(3, 9), {"ZarnSmal.fnt"}},
      {Bytes(5, 9), small, {"ZarnBig.fnt"}},
      {big, small, {}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    ScopedWorkingDirectory cwd(dir.path());
    if (c.earlierBig) {
      WriteFile(dir / "ZarnBig.fnt", *c.earlierBig);
    }
    if (c.earlierSmall) {
      WriteFile(dir / "ZarnSmal.fnt", *c.earlierSmall);
    }
    const std::span<const std::uint8_t> bigParts[] = {big};
    const std::span<const std::uint8_t> smallParts[] = {small};
    const FileToSave files[] = {{"ZarnBig.fnt", bigParts}, {"ZarnSmal.fnt", smallParts}};
    std::vector<std::string_view> replaced;
    ReplaceFilesAtomically(files, nullptr, &replaced);
    EXPECT_EQ(replaced, c.replaced);
    // Both files must hold the new bytes in all five cases, also where a file is missing from the
    // replaced list because it had them already.
    EXPECT_EQ(ReadFile(dir / "ZarnBig.fnt"), big);
    EXPECT_EQ(ReadFile(dir / "ZarnSmal.fnt"), small);
  }
}

// Names that must not be replaced: the error, and nothing in the directory changes.
TEST(AtomicReplace, RefusedNamesLeaveEverythingAsItWas) {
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
         // Mode 0444 alone would not stop a replacement: a rename needs write permission on the
         // directory, not on the file, and root passes permission checks anyway. The refusal
         // therefore has to come from looking at the file's mode.
         chmod((d / "ZarnBig.fnt").c_str(), 0444);
       },
       "ZarnBig.fnt", ErrorNumber::PathFileAccessError},
      {"directory", [](const fs::path& d) { fs::create_directory(d / "ZarnBig.fnt"); },
       "ZarnBig.fnt", ErrorNumber::PathFileAccessError},
      {"fifo", [](const fs::path& d) { mkfifo((d / "ZarnBig.fnt").c_str(), 0644); }, "ZarnBig.fnt",
       ErrorNumber::PathFileAccessError},
      {"symbolic link to a regular file",
       [&](const fs::path& d) {
         // The link's target gets the same bytes as an ordinary earlier file, so the loop at the
         // end of the test can check both names against one value and notice a write that went
         // through the link.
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
    // Both snapshots are taken after prepare, so they include what the case itself created.
    // symlink_status describes a link and not its target, which lets the later comparison notice a
    // link that was replaced by a regular file.
    const std::set<std::string> entriesBefore = EntriesOf(dir.path());
    const fs::file_status statusBefore = fs::symlink_status(dir / "ZarnBig.fnt");

    EXPECT_EQ(ReplaceError(c.name, {PatternBytes(kSavedBytes, 0)}), c.error);

    EXPECT_EQ(EntriesOf(dir.path()), entriesBefore);
    EXPECT_EQ(fs::symlink_status(dir / "ZarnBig.fnt").type(), statusBefore.type());
    for (const char* kept : {"ZarnBig.fnt", "target.fnt"}) {
      // Just the names that are regular files themselves are read. This skips missing names,
      // directories and links, and keeps the test from blocking on the fifo, whose open for
      // reading would wait for a writer.
      if (fs::is_regular_file(fs::symlink_status(dir / kept))) {
        EXPECT_EQ(ReadFile(dir / kept), earlier) << kept;
      }
    }
  }
}

TEST(AtomicReplace, ReadOnlyFileIsKeptWithItsMode) {
  TempDir dir;
  ScopedWorkingDirectory cwd(dir.path());
  WriteFile(dir / "ZarnBig.fnt", Bytes(9, 9));
  ASSERT_EQ(chmod((dir / "ZarnBig.fnt").c_str(), 0444), 0);
  EXPECT_EQ(ReplaceError("ZarnBig.fnt", {Bytes(3, 3)}), ErrorNumber::PathFileAccessError);
  EXPECT_EQ(PermissionBitsOf(dir / "ZarnBig.fnt"), 0444u);
  EXPECT_EQ(ReadFile(dir / "ZarnBig.fnt"), Bytes(9, 9));
}

// A file size limit cuts the data write short: "Disk full", and the good file survives.
TEST(AtomicReplace, FileSizeLimitGivesDiskFullAndKeepsTheEarlierFile) {
  TempDir dir;
  const Bytes earlier = PatternBytes(kSavedBytes, 0x33);
  WriteFile(dir / "ZarnBig.fnt", earlier);
  // The limit and the signal setting hold for a whole process, and an unprivileged process cannot
  // raise a lowered hard limit again. A child keeps both away from the other tests.
  const int status = RunInChild([&] {
    ScopedWorkingDirectory cwd(dir.path());
    // A write that starts at the size limit draws SIGXFSZ, whose default action ends the process.
    // With the signal ignored the write fails with EFBIG instead, and the save can report it. Here
    // 1000 of the 6967 bytes fit.
    signal(SIGXFSZ, SIG_IGN);  // as the program's start does
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    return ErrorStatus(ReplaceError("ZarnBig.fnt", {PatternBytes(kSavedBytes, 0)}));
  });
  EXPECT_EQ(status, static_cast<int>(ErrorNumber::DiskFull));
  EXPECT_EQ(ReadFile(dir / "ZarnBig.fnt"), earlier);
  EXPECT_EQ(EntriesOf(dir.path()), std::set<std::string>{"ZarnBig.fnt"});
}

// Differs from the 0 that the child returns when the save comes back, so the status proves that
// the handler ran.
constexpr int kEndedBySignalHandler = 42;

// Leaves through _exit because a handler may interrupt code at any point: exit would run atexit
// functions and flush stdio buffers, neither of which is allowed in a signal handler.
void RemovePendingAndExit(int) {
  RemovePendingFileFromSignalHandler();
  _exit(kEndedBySignalHandler);
}

// The run ended by a signal in the middle of the data write: the handler removes the
// temporary file, and the good file survives.
TEST(AtomicReplace, SignalDuringTheWriteLeavesNoTemporaryFile) {
  TempDir dir;
  const Bytes earlier = PatternBytes(500, 0x44);
  WriteFile(dir / "ZarnBig.fnt", earlier);
  const int status = RunInChild([&] {
    ScopedWorkingDirectory cwd(dir.path());
    struct sigaction action {};
    action.sa_handler = RemovePendingAndExit;
    sigemptyset(&action.sa_mask);
    sigaction(SIGXFSZ, &action, nullptr);
    // The first part fits exactly, so the second part's write starts at the limit and draws
    // the signal.
    const rlimit limit{kHeadBytes, kHeadBytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    ReplaceError("ZarnBig.fnt", {Bytes(kHeadBytes, 1), PatternBytes(kSavedBytes, 0)});
    // Reached when no signal ended the child; the parent then sees 0 instead of 42 and fails.
    return 0;
  });
  EXPECT_EQ(status, kEndedBySignalHandler);
  EXPECT_EQ(ReadFile(dir / "ZarnBig.fnt"), earlier);
  EXPECT_EQ(EntriesOf(dir.path()), std::set<std::string>{"ZarnBig.fnt"});
}

TEST(AtomicReplace, NoFreeDescriptorGivesTooManyFiles) {
  // Both starts have to give the same error, although a plain Open that fails with EMFILE is
  // reported as PathFileAccessError by the host error table.
  for (const bool earlierExists : {false, true}) {
    SCOPED_TRACE(earlierExists ? "earlier file" : "new file");
    TempDir dir;
    if (earlierExists) {
      WriteFile(dir / "ZarnBig.fnt", Bytes(5, 5));
    }
    const std::set<std::string> entriesBefore = EntriesOf(dir.path());
    const int status = RunInChild([&] {
      ScopedWorkingDirectory cwd(dir.path());
      // open returns the lowest free number, so all numbers below it are in use. RLIMIT_NOFILE is
      // one more than the highest number allowed: if 0 to 4 are taken, lowestFree is 5, and a
      // limit of 5 leaves no number for the next open, which fails with EMFILE.
      const int lowestFree = open("/dev/null", O_RDONLY | O_CLOEXEC);
      close(lowestFree);
      rlimit limit{};
      getrlimit(RLIMIT_NOFILE, &limit);
      limit.rlim_cur = static_cast<rlim_t>(lowestFree);
      setrlimit(RLIMIT_NOFILE, &limit);
      return ErrorStatus(ReplaceError("ZarnBig.fnt", {Bytes(3, 3)}));
    });
    EXPECT_EQ(status, static_cast<int>(ErrorNumber::TooManyFiles));
    EXPECT_EQ(EntriesOf(dir.path()), entriesBefore);
  }
}

TEST(AtomicReplace, FullFilesystemGivesDiskFullAndKeepsTheEarlierFile) {
  TempDir dir;
  const fs::path mountPoint = dir / "small";
  // Declared after dir, so it is destroyed before the directory that holds its mount point.
  const testing::Tmpfs tmpfs(mountPoint, "size=16k");
  if (!tmpfs.mounted()) {
    GTEST_SKIP() << "cannot mount a 16 KiB tmpfs here (needs root with CAP_SYS_ADMIN): "
                 << tmpfs.failure();
  }
  const Bytes earlier = PatternBytes(300, 0x55);
  // Has to come before the filler, while there is still room for it.
  WriteFile(mountPoint / "ZarnBig.fnt", earlier);
  {
    const int filler = open((mountPoint / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(filler, 0);
    const Bytes chunk(1024, 0xFF);
    // Writes until the file system takes no more. The size option limits a tmpfs's data blocks and
    // not its inodes, so a new empty file can still be created afterwards; it is the new content
    // that does not fit.
    while (write(filler, chunk.data(), chunk.size()) > 0) {
    }
    close(filler);
  }
  const std::set<std::string> entriesBefore = EntriesOf(mountPoint);

  EXPECT_EQ(ReplaceError((mountPoint / "ZarnBig.fnt").string(), {PatternBytes(kSavedBytes, 0)}),
            ErrorNumber::DiskFull);

  EXPECT_EQ(ReadFile(mountPoint / "ZarnBig.fnt"), earlier);
  EXPECT_EQ(EntriesOf(mountPoint), entriesBefore);
}

TEST(AtomicReplace, ReadOnlyFilesystemGivesPermissionDenied) {
  TempDir dir;
  const fs::path mountPoint = dir / "small";
  const testing::Tmpfs tmpfs(mountPoint, "size=16k");
  if (!tmpfs.mounted()) {
    GTEST_SKIP() << "cannot mount a tmpfs here (needs root with CAP_SYS_ADMIN): "
                 << tmpfs.failure();
  }
  const Bytes earlier = PatternBytes(300, 0x66);
  WriteFile(mountPoint / "ZarnBig.fnt", earlier);
  // The earlier file must be in place first, since nothing can be written to the mount after this.
  ASSERT_EQ(tmpfs.MakeReadOnly(), "");
  for (const char* name : {"ZarnBig.fnt", "ZarnSmal.fnt"}) {  // replaced and new
    SCOPED_TRACE(name);
    EXPECT_EQ(ReplaceError((mountPoint / name).string(), {Bytes(3, 3)}),
              ErrorNumber::PermissionDenied);
  }
  EXPECT_EQ(ReadFile(mountPoint / "ZarnBig.fnt"), earlier);
  EXPECT_EQ(EntriesOf(mountPoint), std::set<std::string>{"ZarnBig.fnt"});
}

// Calls the handler's function directly, without a signal, and checks after each step which files
// still exist. The working directory is not changed here, so the bare names registered can be
// found only through the directory descriptor passed with them.
TEST(PendingFile, SignalHandlerRemovesOnlyWhatIsRegistered) {
  TempDir dir;
  const std::string name = ".ZarnBig.fnt.abcdef";
  const fs::path file = dir / name;
  WriteFile(file, Bytes(1, 1));
  const int directory = open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(directory, 0);
  RemovePendingFileFromSignalHandler();  // nothing registered: nothing happens
  EXPECT_TRUE(fs::exists(file));

  // A result of zero or more means that the file was registered. Clearing the registration must
  // take effect before the handler's function runs again, or the file would be deleted although
  // the save no longer counts it as pending.
  ASSERT_GE(RegisterPendingFile(directory, name), 0);
  ClearPendingFile();
  RemovePendingFileFromSignalHandler();
  EXPECT_TRUE(fs::exists(file));

  // Several at once (a save's files are all written before the first rename); one forgotten.
  const std::string second = ".ZarnSmal.fnt.abcdef";
  const std::string third = ".ZarnSmal.fnt.ghijkl";
  WriteFile(dir / second, Bytes(1, 1));
  WriteFile(dir / third, Bytes(1, 1));
  ASSERT_GE(RegisterPendingFile(directory, name), 0);
  // The returned number identifies this one registration. Forgetting the middle one of three shows
  // that the entries before and after it stay registered.
  const int forgotten = RegisterPendingFile(directory, second);
  ASSERT_GE(forgotten, 0);
  ASSERT_GE(RegisterPendingFile(directory, third), 0);
  ForgetPendingFile(forgotten);
  RemovePendingFileFromSignalHandler();
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(fs::exists(dir / second));
  EXPECT_FALSE(fs::exists(dir / third));
  // A name of NAME_MAX + 1 characters, one more than a directory entry can have, is refused with a
  // negative result and not cut short, as a shortened name could match another file.
  EXPECT_LT(RegisterPendingFile(directory, std::string(NAME_MAX + 1, 'x')), 0);
  close(directory);
}

}  // namespace
}  // namespace zarn::platform
