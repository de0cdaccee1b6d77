// A small tmpfs of a test's own, for a full, read-only or inode-starved disk: mounted on a
// directory for one test and detached afterwards. Mounting needs root with mount rights; a test
// skips when mounted() is false and says failure().
#pragma once

#include <filesystem>
#include <string>

namespace zarn::testing {

class Tmpfs {
 public:
  // Creates mountPoint when missing; options as mount(8) takes them ("size=64k,mode=0755").
  // Another kernel filesystem without a device (such as "tracefs") may be named instead.
  Tmpfs(const std::filesystem::path& mountPoint, const std::string& options,
        const std::string& type = "tmpfs");
  ~Tmpfs();
  Tmpfs(const Tmpfs&) = delete;
  Tmpfs& operator=(const Tmpfs&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& failure() const { return failure_; }  // why the mount failed
  const std::filesystem::path& path() const { return mountPoint_; }

  // Each returns the host's reason for a failure, and "" on success.
  std::string Remount(const std::string& options) const;
  std::string MakeReadOnly() const;

 private:
  std::filesystem::path mountPoint_;
  bool mounted_ = false;
  std::string failure_;
};

// In a forked child: a mount namespace of its own, so that what it mounts dies with it.
bool EnterPrivateMountNamespace();

}  // namespace zarn::testing
