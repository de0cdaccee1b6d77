/*
 * Mounts a filesystem for one test and turns each mount result into text, where an empty string
 * means success. The constructor records a failure instead of throwing it, and the destructor
 * detaches only what was really mounted.
 */
#include "support/tmpfs.h"

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace zarn::testing {

namespace {

std::string Outcome(int result) {
  // errno still belongs to the mount call here, since that call was evaluated as the argument just
  // before.
  return result == 0 ? std::string() : std::string(std::strerror(errno));
}

}  // namespace

Tmpfs::Tmpfs(const std::filesystem::path& mountPoint, const std::string& options,
             const std::string& type)
    : mountPoint_(mountPoint) {
  std::filesystem::create_directories(mountPoint_);
  failure_ = Outcome(mount(type.c_str(), mountPoint_.c_str(), type.c_str(), MS_NOSUID | MS_NODEV,
                           options.c_str()));
  mounted_ = failure_.empty();
}

Tmpfs::~Tmpfs() {
  if (mounted_) {
    // A lazy detach succeeds even while a file on the mount is still open.
    umount2(mountPoint_.c_str(), MNT_DETACH);
  }
}

std::string Tmpfs::Remount(const std::string& options) const {
  return Outcome(mount(nullptr, mountPoint_.c_str(), nullptr, MS_REMOUNT, options.c_str()));
}

std::string Tmpfs::MakeReadOnly() const {
  return Outcome(mount(nullptr, mountPoint_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr));
}

bool EnterPrivateMountNamespace() {
  // The new namespace starts with the parent's sharing settings, so without the recursive private
  // mark a mount made here could still spread to the parent.
  return unshare(CLONE_NEWNS) == 0 &&
         mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

}  // namespace zarn::testing
