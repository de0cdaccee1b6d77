// The filesystems a save is tried on, each mounted for one test and gone afterwards: the one
// the temporary directory lies on, a tmpfs, and FAT through FUSE (Debian's fusefat on an image
// made by dosfstools), which has neither unnamed temporary files nor a mode change.
#pragma once

#include <sys/mount.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>

#include "support/temp_dir.h"

namespace zarn::testing {

enum class VolumeKind { TemporaryDirectory, Tmpfs, FuseFat };

struct VolumeCase {
  const char* name;  // also the test's name suffix
  VolumeKind kind;
};

inline constexpr VolumeCase kVolumes[] = {
    {"TemporaryDirectory", VolumeKind::TemporaryDirectory},
    {"Tmpfs", VolumeKind::Tmpfs},
    {"FuseFat", VolumeKind::FuseFat},
};

inline void PrintTo(const VolumeCase& volume, std::ostream* out) {
  *out << volume.name;
}

class TestVolume {
 public:
  explicit TestVolume(VolumeKind kind) : kind_(kind) {
    if (kind == VolumeKind::TemporaryDirectory) {
      path_ = base_.path();
      return;
    }
    path_ = base_ / "volume";
    std::filesystem::create_directory(path_);
    if (kind == VolumeKind::Tmpfs) {
      if (mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=4m,mode=0755") != 0) {
        unavailable_ = std::string("cannot mount a tmpfs here (") + std::strerror(errno) +
                       "): run as root with mount rights";
        return;
      }
      mounted_ = true;
      return;
    }
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
      unavailable_ = "no usable /dev/fuse: FAT through FUSE needs the fuse device (and root)";
      return;
    }
    const std::filesystem::path image = base_ / "fat.img";
    const std::string tools = "PATH=\"$PATH:/usr/sbin:/sbin\"; ";
    if (std::system(
            (tools + "command -v fusefat >/dev/null && command -v mkfs.fat >/dev/null").c_str()) !=
        0) {
      unavailable_ = "fusefat or mkfs.fat missing (Debian packages fusefat and dosfstools)";
      return;
    }
    const std::string make = tools + "truncate -s 16M '" + image.string() + "' && mkfs.fat '" +
                             image.string() + "' >/dev/null && fusefat -o rw+ '" + image.string() +
                             "' '" + path_.string() + "' >/dev/null 2>&1";
    struct statfs info {};
    if (std::system(make.c_str()) != 0 || statfs(path_.c_str(), &info) != 0 ||
        info.f_type != kFuseMagic) {
      unavailable_ = "cannot mount a FAT image through fusefat here (needs root with mount rights)";
      return;
    }
    mounted_ = true;
  }

  ~TestVolume() {
    if (mounted_ && umount2(path_.c_str(), MNT_DETACH) != 0 && kind_ == VolumeKind::FuseFat) {
      std::system(("fusermount -u -z '" + path_.string() + "' 2>/dev/null").c_str());
    }
  }

  TestVolume(const TestVolume&) = delete;
  TestVolume& operator=(const TestVolume&) = delete;

  // Empty when the volume is there, else why not (the test skips with it).
  const std::string& unavailable() const { return unavailable_; }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  static constexpr long kFuseMagic = 0x65735546;

  VolumeKind kind_;
  TempDir base_;
  std::filesystem::path path_;
  bool mounted_ = false;
  std::string unavailable_;
};

}  // namespace zarn::testing
