// The filesystems a save is tried on, each mounted for one test and gone afterwards: the one
// the temporary directory lies on, a tmpfs, FAT through FUSE (Debian's fusefat on an image
// made by dosfstools), which has neither unnamed temporary files nor a mode change, and exFAT
// through FUSE (exfat-fuse on a loop device over an image made by exfatprogs), which has
// neither a rename that refuses a taken name nor hard links.
#pragma once

#include <sys/mount.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "support/temp_dir.h"
#include "support/tmpfs.h"

namespace zarn::testing {

enum class VolumeKind { TemporaryDirectory, Tmpfs, FuseFat, FuseExfat };

struct VolumeCase {
  const char* name;  // also the test's name suffix
  VolumeKind kind;
};

inline constexpr VolumeCase kVolumes[] = {
    {"TemporaryDirectory", VolumeKind::TemporaryDirectory},
    {"Tmpfs", VolumeKind::Tmpfs},
    {"FuseFat", VolumeKind::FuseFat},
    {"FuseExfat", VolumeKind::FuseExfat},
};

inline void PrintTo(const VolumeCase& volume, std::ostream* out) {
  *out << volume.name;
}

class TestVolume {
 public:
  explicit TestVolume(VolumeKind kind) {
    if (kind == VolumeKind::TemporaryDirectory) {
      path_ = base_.path();
      return;
    }
    path_ = base_ / "volume";
    std::filesystem::create_directory(path_);
    if (kind == VolumeKind::Tmpfs) {
      tmpfs_ = std::make_unique<Tmpfs>(path_, "size=4m,mode=0755");
      if (!tmpfs_->mounted()) {
        unavailable_ =
            "cannot mount a tmpfs here (" + tmpfs_->failure() + "): run as root with mount rights";
      }
      return;
    }
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
      unavailable_ = "no usable /dev/fuse: FAT through FUSE needs the fuse device (and root)";
      return;
    }
    const std::filesystem::path image = base_ / "fat.img";
    const std::string tools = "PATH=\"$PATH:/usr/sbin:/sbin\"; ";
    if (kind == VolumeKind::FuseExfat) {
      MountExfat(image, tools);
      return;
    }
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
    fuseMounted_ = true;
  }

  ~TestVolume() {
    if (fuseMounted_ && umount2(path_.c_str(), MNT_DETACH) != 0) {
      std::system(("fusermount -u -z '" + path_.string() + "' 2>/dev/null").c_str());
    }
    if (!loopDevice_.empty()) {
      std::system(("losetup -d '" + loopDevice_ + "' 2>/dev/null").c_str());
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

  // exfat-fuse takes a block device only: a loop device over the image.
  void MountExfat(const std::filesystem::path& image, const std::string& tools) {
    if (std::system((tools + "command -v mount.exfat-fuse >/dev/null && command -v mkfs.exfat "
                             ">/dev/null && command -v losetup >/dev/null")
                        .c_str()) != 0) {
      unavailable_ =
          "mount.exfat-fuse, mkfs.exfat or losetup missing (Debian packages "
          "exfat-fuse, exfatprogs and mount)";
      return;
    }
    const std::string make = tools + "truncate -s 16M '" + image.string() + "' && mkfs.exfat '" +
                             image.string() + "' >/dev/null 2>&1 && losetup -f --show '" +
                             image.string() + "' 2>/dev/null";
    if (FILE* pipe = popen(make.c_str(), "r")) {
      char line[128] = {};
      if (std::fgets(line, sizeof line, pipe) != nullptr) {
        loopDevice_ = std::string(line).substr(0, std::strcspn(line, "\n"));
      }
      pclose(pipe);
    }
    struct statfs info {};
    if (loopDevice_.empty() ||
        std::system((tools + "mount.exfat-fuse '" + loopDevice_ + "' '" + path_.string() +
                     "' >/dev/null 2>&1")
                        .c_str()) != 0 ||
        statfs(path_.c_str(), &info) != 0 || info.f_type != kFuseMagic) {
      unavailable_ =
          "cannot mount exFAT through FUSE here (needs root, a loop device and /dev/fuse)";
      return;
    }
    fuseMounted_ = true;
  }

  TempDir base_;
  std::filesystem::path path_;
  std::unique_ptr<Tmpfs> tmpfs_;
  bool fuseMounted_ = false;
  std::string loopDevice_;
  std::string unavailable_;
};

}  // namespace zarn::testing
