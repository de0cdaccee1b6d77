/*
 * Checks how a host file is opened for reading, read at an offset and closed, using real files,
 * links, a pipe and special files. Opening creates a missing file but refuses whatever is not a
 * regular file in an existing directory. Reads return a count, and a count below the buffer's size
 * means that no more bytes could be had.
 */
#include "platform/files/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/child_process.h"
#include "support/raised_by.h"
#include "support/temp_dir.h"

namespace zarn::platform {
namespace {

namespace fs = std::filesystem;
using zarn::testing::RaisedBy;
using zarn::testing::TempDir;
using zarn::testing::WriteFile;

TEST(HostFile, OpensForReadingOnlyWithCloseOnExecAndReadsThatNeverBlock) {
  TempDir dir;
  WriteFile(dir / "a.bin", "abc");
  HostFile file = OpenHostFileForReading((dir / "a.bin").string());
  EXPECT_TRUE(fcntl(file.descriptor, F_GETFD) & FD_CLOEXEC);
  const int flags = fcntl(file.descriptor, F_GETFL);
  EXPECT_EQ(flags & O_ACCMODE, O_RDONLY);
  EXPECT_TRUE(flags & O_NONBLOCK);
  CloseHostFile(file);
  // The released file is marked with -1, which makes the second close harmless. A number left in
  // place could by then belong to another open file.
  EXPECT_EQ(file.descriptor, -1);
  CloseHostFile(file);  // already released: nothing to do
}

TEST(HostFile, ReadAtStopsAtTheEndOfTheFile) {
  TempDir dir;
  WriteFile(dir / "a.bin", "0123456789");
  HostFile file = OpenHostFileForReading((dir / "a.bin").string());
  std::uint8_t buffer[8] = {};
  EXPECT_EQ(ReadHostFileAt(file, 0, buffer), 8u);
  EXPECT_EQ(buffer[7], '7');
  // From offset 6 of 10 bytes just four remain, so half of the buffer is filled. At or beyond the
  // end the count is 0 and no error is raised.
  EXPECT_EQ(ReadHostFileAt(file, 6, buffer), 4u);
  EXPECT_EQ(buffer[0], '6');
  EXPECT_EQ(ReadHostFileAt(file, 10, buffer), 0u);
  EXPECT_EQ(ReadHostFileAt(file, 1000, buffer), 0u);
  CloseHostFile(file);
}

// A descriptor without positions (a pipe's, as a trace pipe or some FUSE files answer pread
// with ESPIPE) is read forward: skipped up to the offset asked for, what lies behind it is gone,
// and what has not come yet is its end for now.
TEST(HostFile, ReadAtOfAFileWithoutPositionsReadsForward) {
  int ends[2];
  // Without O_NONBLOCK, reading the emptied pipe would wait for as long as the write end is open.
  ASSERT_EQ(pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
  ASSERT_EQ(write(ends[1], "abcdefgh", 8), 8);
  HostFile file{ends[0], 1u << 20};
  std::uint8_t buffer[3] = {};
  // Skips "ab" and returns "cde", which leaves the pipe at position 5. The request for offset 0
  // must consume nothing, or the later read at 5 would not find "fgh".
  EXPECT_EQ(ReadHostFileAt(file, 2, buffer), 3u);
  EXPECT_EQ(std::string(buffer, buffer + 3), "cde");
  EXPECT_TRUE(file.readsForward);
  EXPECT_EQ(ReadHostFileAt(file, 0, buffer), 0u);  // behind where it stands: gone
  std::uint8_t rest[8] = {};
  EXPECT_EQ(ReadHostFileAt(file, 5, rest), 3u);  // then nothing at once
  EXPECT_EQ(std::string(rest, rest + 3), "fgh");
  EXPECT_EQ(ReadHostFileAt(file, 8, rest), 0u);
  // Kept open until here, so the zero at offset 8 comes from a pipe that is empty for now and not
  // from a closed one.
  close(ends[1]);
  CloseHostFile(file);
}

TEST(HostFile, MissingFileIsCreatedEmptyWithTheUmask) {
  TempDir dir;
  // The file is created with 0666 less the umask, which gives 0640. The umask is put back at once
  // because it holds for the whole process.
  const mode_t previous = umask(027);
  HostFile file = OpenHostFileForReading((dir / "new.bin").string());
  umask(previous);
  CloseHostFile(file);
  struct stat status;
  ASSERT_EQ(stat((dir / "new.bin").c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(status.st_size, 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST(HostFile, MissingDirectoryIsPathNotFound) {
  TempDir dir;
  EXPECT_EQ(RaisedBy([&] { OpenHostFileForReading((dir / "nodir" / "a.bin").string()); }),
            ErrorNumber::PathNotFound);
  // A regular file in the place of a directory fails with ENOTDIR instead of ENOENT; both have to
  // give the same error.
  WriteFile(dir / "file", "x");
  EXPECT_EQ(RaisedBy([&] { OpenHostFileForReading((dir / "file" / "a.bin").string()); }),
            ErrorNumber::PathNotFound);
  EXPECT_FALSE(fs::exists(dir / "nodir"));
}

TEST(HostFile, LinksThatLeadNowhereAreRefusedAndNeverCreateTheirTarget) {
  TempDir dir;
  // Opening with O_CREAT follows a dangling link and creates its target, so the test also checks
  // that target.bin did not appear.
  fs::create_symlink(dir / "target.bin", dir / "dangling");
  fs::create_symlink("loop", dir / "loop");
  EXPECT_EQ(RaisedBy([&] { OpenHostFileForReading((dir / "dangling").string()); }),
            ErrorNumber::PathFileAccessError);
  EXPECT_EQ(RaisedBy([&] { OpenHostFileForReading((dir / "loop").string()); }),
            ErrorNumber::PathFileAccessError);
  EXPECT_FALSE(fs::exists(dir / "target.bin"));
}

TEST(HostFile, FifoDeviceAndDirectoryAreRefusedWithoutBlocking) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0666), 0);
  fs::create_directory(dir / "sub");
  const int status = testing::RunInChild([&] {
    // Opening a fifo for reading normally waits for a writer, and there is none.
    alarm(10);  // a blocked open ends the child with SIGALRM
    int failures = 0;
    for (const fs::path& path : {dir / "fifo", dir / "sub", fs::path("/dev/null")}) {
      const auto error = RaisedBy([&] { OpenHostFileForReading(path.string()); });
      // Adds one for each path that was opened or raised another error, as an empty result also
      // differs from the expected one.
      failures += error != ErrorNumber::PathFileAccessError;
    }
    return failures;
  });
  EXPECT_EQ(status, 0) << "a status above 128 is the signal that ended the child";
}

}  // namespace
}  // namespace zarn::platform
