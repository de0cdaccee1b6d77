// What a replace keeps of the file it replaces (owner, mode, ACL, extended attributes), and a
// target that already holds the new bytes, left alone. Real files on the temporary directory's
// filesystem and on a tmpfs; the ACL and attributes as Debian's getfacl and getfattr show them.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/atomic_file.h"
#include "support/raised_by.h"
#include "support/temp_dir.h"
#include "support/test_volume.h"

namespace zarn {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::ReadFile;
using testing::TestVolume;
using testing::VolumeKind;
using testing::WriteFile;

constexpr uid_t kNobody = 65534;

// What the command prints; empty when it cannot run.
std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
    std::array<char, 512> chunk{};
    while (const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), pipe)) {
      out.append(chunk.data(), got);
    }
    pclose(pipe);
  }
  return out;
}

struct stat StatusOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status;
}

void Replace(const fs::path& path, const Bytes& bytes) {
  const std::span<const std::uint8_t> parts[] = {bytes};
  platform::ReplaceFileAtomically(path.string(), parts);
}

class ReplaceOnVolume : public ::testing::TestWithParam<VolumeKind> {
 protected:
  void SetUp() override {
    volume_ = std::make_unique<TestVolume>(GetParam());
    if (!volume_->unavailable().empty()) {
      GTEST_SKIP() << volume_->unavailable();
    }
  }
  fs::path File() const { return volume_->path() / "ZarnBig.fnt"; }
  std::unique_ptr<TestVolume> volume_;
};

// getfacl and getfattr, before and after: the ACL entry for nobody, its mask and the group bits
// behind it, and the user attribute all come back.
TEST_P(ReplaceOnVolume, KeepsTheAclAndExtendedAttributes) {
  if (access("/usr/bin/setfacl", X_OK) != 0 || access("/usr/bin/setfattr", X_OK) != 0) {
    GTEST_SKIP() << "setfacl or setfattr missing (Debian packages acl and attr)";
  }
  WriteFile(File(), Bytes(10, 1));
  ASSERT_EQ(chmod(File().c_str(), 0640), 0);
  const std::string quoted = "'" + File().string() + "'";
  ASSERT_EQ(std::system(("setfacl -m user:nobody:rw-,mask::rw- " + quoted).c_str()), 0);
  const bool attributes = std::system(("setfattr -n user.note -v kept " + quoted).c_str()) == 0;
  const std::string aclBefore = CommandOutput("getfacl -cp " + quoted);
  const std::string attributesBefore = CommandOutput("getfattr -d " + quoted);
  ASSERT_NE(aclBefore.find("user:nobody:rw-"), std::string::npos) << aclBefore;

  Replace(File(), Bytes(20, 2));
  EXPECT_EQ(ReadFile(File()), Bytes(20, 2));
  EXPECT_EQ(CommandOutput("getfacl -cp " + quoted), aclBefore);
  EXPECT_EQ(CommandOutput("getfattr -d " + quoted), attributesBefore);
  if (attributes) {
    EXPECT_NE(attributesBefore.find("user.note=\"kept\""), std::string::npos) << attributesBefore;
  }
  EXPECT_EQ(StatusOf(File()).st_mode & 07777, 0660u);  // the group bits show the mask, as before
}

// Root replacing another user's font keeps that user's owner and group, so the user's next run
// may replace it again.
TEST_P(ReplaceOnVolume, RootKeepsTheOwnerAndGroup) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root to give the file to another user";
  }
  WriteFile(File(), Bytes(10, 1));
  ASSERT_EQ(chown(File().c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chmod(File().c_str(), 0644), 0);
  Replace(File(), Bytes(20, 2));
  const struct stat after = StatusOf(File());
  EXPECT_EQ(after.st_uid, kNobody);
  EXPECT_EQ(after.st_gid, kNobody);
  EXPECT_EQ(after.st_mode & 07777, 0644u);
  EXPECT_EQ(ReadFile(File()), Bytes(20, 2));
}

// A target with exactly the new bytes keeps its inode and times, and no temporary file is made
// (the directory's own times stay too); any other content is replaced.
TEST_P(ReplaceOnVolume, ATargetHoldingTheNewBytesIsLeftAlone) {
  Bytes bytes(6967);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<std::uint8_t>(i * 7);
  }
  Bytes oneByteOff = bytes;
  oneByteOff.back() ^= 1;
  const struct {
    const char* what;
    Bytes earlier;
    bool leftAlone;
  } cases[] = {
      {"the same bytes", bytes, true},
      {"one byte more",
       [&] {
         Bytes longer = bytes;
         longer.push_back(0);
         return longer;
       }(),
       false},
      {"the same size with the last byte other", oneByteOff, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(File());
    WriteFile(File(), c.earlier);
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, File().c_str(), old, 0), 0);
    ASSERT_EQ(utimensat(AT_FDCWD, volume_->path().c_str(), old, 0), 0);
    const struct stat before = StatusOf(File());

    Replace(File(), bytes);
    const struct stat after = StatusOf(File());
    EXPECT_EQ(ReadFile(File()), bytes);
    EXPECT_EQ(after.st_ino == before.st_ino, c.leftAlone);
    EXPECT_EQ(after.st_mtim.tv_sec == before.st_mtim.tv_sec, c.leftAlone);
    EXPECT_EQ(StatusOf(volume_->path()).st_mtim.tv_sec == 1000000000, c.leftAlone);
  }
}

INSTANTIATE_TEST_SUITE_P(Filesystems, ReplaceOnVolume,
                         ::testing::Values(VolumeKind::TemporaryDirectory, VolumeKind::Tmpfs),
                         [](const auto& info) {
                           return info.param == VolumeKind::Tmpfs ? "Tmpfs" : "TemporaryDirectory";
                         });

// Holding the new bytes already changes nothing about what is refused.
TEST(ReplaceOfTheSameBytes, ReadOnlyFileAndLinkAreStillRefused) {
  testing::TempDir dir;
  const Bytes bytes(100, 7);
  WriteFile(dir / "read-only", bytes);
  ASSERT_EQ(chmod((dir / "read-only").c_str(), 0444), 0);
  WriteFile(dir / "elsewhere", bytes);
  fs::create_symlink("elsewhere", dir / "link");
  for (const char* name : {"read-only", "link"}) {
    SCOPED_TRACE(name);
    const fs::path path = dir / name;
    const struct stat before = StatusOf(path);
    EXPECT_EQ(testing::RaisedBy([&] { Replace(path, bytes); }), ErrorNumber::PathFileAccessError);
    EXPECT_EQ(StatusOf(path).st_ino, before.st_ino);
  }
}

}  // namespace
}  // namespace zarn
