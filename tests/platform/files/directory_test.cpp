/*
 * Checks the listing of the current directory against real entries: their exact names, their kinds
 * and the errors raised when the host refuses. The tests enter a temporary directory first,
 * because the listing takes no path. The refusals run in child processes, since dropping root or
 * lowering the descriptor limit could harm the tests that follow.
 */
#include "platform/files/directory.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace zarn::platform {
namespace {

namespace fs = std::filesystem;
using zarn::testing::ScopedWorkingDirectory;
using zarn::testing::TempDir;

// The map makes the comparison independent of the order in which the host returns entries. It
// would also hide a name listed twice, so a failed emplace is reported as an error.
std::map<std::string, DirectoryEntryKind> ListByName() {
  std::map<std::string, DirectoryEntryKind> kinds;
  for (const DirectoryEntry& entry : ListCurrentDirectory()) {
    EXPECT_TRUE(kinds.emplace(entry.name, entry.kind).second) << entry.name;
  }
  return kinds;
}

TEST(ListCurrentDirectory, EmptyDirectoryListsNothing) {
  TempDir dir;
  ScopedWorkingDirectory cwd(dir.path());
  EXPECT_TRUE(ListCurrentDirectory().empty());  // no "." or ".."
}

TEST(ListCurrentDirectory, EveryEntryWithItsExactNameAndKind) {
  TempDir dir;
  ScopedWorkingDirectory cwd(dir.path());
  // The bytes 0xFF and 0xFE are not valid UTF-8 and 0x01 is a control character; the listing must
  // hand them on unchanged. The space and the dot end the hex escapes, which would otherwise take
  // in following hex digits.
  const std::string oddName = "\xff\xfe odd\x01.bmp";
  std::ofstream("a.bmp") << "x";
  std::ofstream(oddName) << "x";
  std::ofstream(".hidden.BMP") << "x";
  fs::create_directory("ICONS.BMP");
  fs::create_symlink("a.bmp", "link.bmp");
  fs::create_symlink("missing", "dangling.bmp");
  // A link to itself cannot be resolved and fails with ELOOP. That must make the entry Other and
  // not end the listing.
  fs::create_symlink("loop.bmp", "loop.bmp");
  fs::create_symlink("ICONS.BMP", "dirlink.bmp");
  ASSERT_EQ(mkfifo("fifo.bmp", 0666), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (dir / "sock.bmp").string();
  // Strictly less leaves room for the final zero byte, which the zeroed address already holds. A
  // longer path would overrun sun_path in the copy below.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // bind created the entry, and closing the socket does not remove it.
  close(sock);

  using enum DirectoryEntryKind;
  const std::map<std::string, DirectoryEntryKind> expected = {
      {"a.bmp", RegularFile}, {oddName, RegularFile},          {".hidden.BMP", RegularFile},
      {"ICONS.BMP", Other},   {"link.bmp", LinkToRegularFile}, {"dangling.bmp", Other},
      {"loop.bmp", Other},    {"dirlink.bmp", Other},          {"fifo.bmp", Other},
      {"sock.bmp", Other},
  };
  EXPECT_EQ(ListByName(), expected);
}

// A listing that the host refuses is an error, never an empty directory.
TEST(ListCurrentDirectory, RefusedListingRaisesItsTableError) {
  if (getuid() != 0) {
    GTEST_SKIP() << "needs root to run the listing as user nobody";
  }
  TempDir dir;
  fs::create_directory(dir / "closed");
  std::ofstream(dir / "closed" / "a.bmp") << "x";
  fs::permissions(dir.path(), fs::perms::all);
  // The user nobody can enter the directory but not read it. The parent is opened to all so that
  // the path to it is not what fails.
  fs::permissions(dir / "closed", fs::perms::owner_all | fs::perms::others_exec);
  ScopedWorkingDirectory cwd(dir / "closed");
  // Execute but no read permission: the entries cannot be listed.
  EXPECT_EQ(zarn::testing::RunInChild([] {
              // The group has to change first: once the user is no longer root, setgid would be
              // refused.
              if (setgid(65534) != 0 || setuid(65534) != 0) {
                return zarn::testing::kChildCannotSetUp;
              }
              ListCurrentDirectory();
              return zarn::testing::kChildSucceeded;
            }),
            static_cast<int>(ErrorNumber::PathFileAccessError));
  // No free descriptor for the listing.
  EXPECT_EQ(zarn::testing::RunInChild([] {
              const int lowestFree = open("/dev/null", O_RDONLY | O_CLOEXEC);
              close(lowestFree);
              // This child stays root and may read the directory, so the shortage of descriptors
              // is the one thing that can fail.
              const rlimit limit{static_cast<rlim_t>(lowestFree), static_cast<rlim_t>(lowestFree)};
              if (lowestFree < 0 || setrlimit(RLIMIT_NOFILE, &limit) != 0) {
                return zarn::testing::kChildCannotSetUp;
              }
              ListCurrentDirectory();
              return zarn::testing::kChildSucceeded;
            }),
            static_cast<int>(ErrorNumber::TooManyFiles));
}

}  // namespace
}  // namespace zarn::platform
