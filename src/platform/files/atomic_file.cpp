#include "platform/files/atomic_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/files/host_errors.h"
#include "platform/files/host_paths.h"
#include "platform/files/pending_file.h"
#include "platform/files/stale_temporaries.h"

namespace zarn::platform {
namespace {

constexpr int kNameAttempts = 100;

[[noreturn]] void RaiseHostFailure(HostOperation operation, int hostError, const CallSite& site) {
  Raise(ErrorForHostFailure(operation, hostError), site);
}

// A call this filesystem does not have (FAT through FUSE has no fchmod): nothing to keep.
bool IsUnsupported(int hostError) {
  return hostError == ENOSYS || hostError == EOPNOTSUPP || hostError == ENOTSUP;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Every catchable signal held off while a name appears or changes on disk, so that the signal
// handler never finds a file half registered.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &previous_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// The directory that holds the file, open for the *at calls only (no read or search right
// needed on it, nor on any of its parents).
class DirectoryHandle {
 public:
  DirectoryHandle(const std::string& path, const CallSite& site)
      : descriptor_(open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {
    if (descriptor_ < 0) {
      // Part of making the new file: no free descriptor is "Too many files".
      RaiseHostFailure(HostOperation::Create, errno, site);
    }
  }
  ~DirectoryHandle() { close(descriptor_); }
  DirectoryHandle(const DirectoryHandle&) = delete;
  DirectoryHandle& operator=(const DirectoryHandle&) = delete;
  int descriptor() const { return descriptor_; }

 private:
  int descriptor_;
};

struct SplitName {
  std::string directory;  // "." for a bare name
  std::string base;
};

SplitName Split(std::string_view name, const CallSite& site) {
  SplitName split{ParentDirectoryOf(name), std::string(NamePartOf(name))};
  if (split.base.empty()) {  // "" or "dir/": names no file
    Raise(ErrorNumber::PathFileAccessError, site);
  }
  // The temporary name adds eight bytes; it must fit where the target's name fits.
  if (split.base.size() + 8 > NAME_MAX) {
    RaiseHostFailure(HostOperation::Create, ENAMETOOLONG, site);
  }
  return split;
}

// The permission bits of the file that name holds now, or nothing when there is none. Refuses
// what may not be replaced, and checks the write access that writing the file in place needs.
std::optional<mode_t> CheckReplaceableTarget(int directory, const std::string& name,
                                             const CallSite& site) {
  struct stat status {};
  if (fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) {  // a missing directory shows when the temporary file is created
      return std::nullopt;
    }
    RaiseHostFailure(HostOperation::Open, errno, site);
  }
  // A link is not silently turned into a regular file, and nothing but a regular file is
  // replaced. A file without any write bit is read-only, whoever runs the program.
  if (!S_ISREG(status.st_mode) || (status.st_mode & 0222) == 0) {
    Raise(ErrorNumber::PathFileAccessError, site);
  }
  // The access a write in place would need, asked without opening the file.
  if (faccessat(directory, name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) {  // gone since the look above (another run's rename, a removal)
      return std::nullopt;
    }
    RaiseHostFailure(HostOperation::Open, errno, site);
  }
  // The read and write bits only: the new file may belong to someone else than the old one, and
  // must not inherit set-user-ID, set-group-ID or sticky bits.
  return status.st_mode & 0777;
}

// Refuses a name that holds anything, even a dangling link.
void CheckFreeName(int directory, const std::string& name, const CallSite& site) {
  struct stat status {};
  if (fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    RaiseHostFailure(HostOperation::Create, EEXIST, site);
  }
  if (errno != ENOENT) {
    RaiseHostFailure(HostOperation::Open, errno, site);
  }
}

// The temporary file while it is written, locked for its whole life so that no other run takes
// it for a leftover. Unless committed, leaving the scope (an error on its way to the report)
// removes it: an unnamed one simply vanishes with its descriptor.
class PendingTemporary {
 public:
  PendingTemporary(int directory, const std::string& target)
      : directory_(directory), target_(target) {}
  PendingTemporary(const PendingTemporary&) = delete;
  PendingTemporary& operator=(const PendingTemporary&) = delete;
  ~PendingTemporary() {
    if (named_) {
      unlinkat(directory_, name_.c_str(), 0);
      ClearPendingFile();
    }
    if (descriptor_ >= 0) {
      close(descriptor_);
    }
  }

  // A file without a name in the directory; false where the filesystem has none such.
  bool CreateUnnamed(mode_t mode, const CallSite& site) {
    descriptor_ = openat(directory_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (descriptor_ < 0) {
      if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
        return false;
      }
      RaiseHostFailure(HostOperation::Create, errno, site);
    }
    flock(descriptor_, LOCK_EX);  // nobody else can reach it yet
    return true;
  }

  // Creates the file exclusively under a fresh name, registered for the signal handler before
  // any signal can come in between.
  void CreateNamed(mode_t mode, const CallSite& site) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
      std::string name = TemporaryNameFor(target_);
      int openError = 0;
      {
        const SignalsHeld held;
        descriptor_ = openat(directory_, name.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        openError = errno;
        if (descriptor_ >= 0) {
          name_ = std::move(name);
          named_ = true;
          RegisterPendingFile(directory_, name_);  // fits: the length was checked
        }
      }
      if (descriptor_ < 0) {
        if (openError == EEXIST) {
          continue;
        }
        RaiseHostFailure(HostOperation::Create, openError, site);
      }
      if (LockAndCheckStillNamed()) {
        return;
      }
      // Another run took it for a leftover between the create and the lock: the name is no
      // longer ours to remove.
      const SignalsHeld held;
      named_ = false;
      ClearPendingFile();
      close(descriptor_);
      descriptor_ = -1;
    }
    RaiseHostFailure(HostOperation::Create, EEXIST, site);
  }

  // One write request; fewer bytes than asked is a full disk and is not retried.
  void Write(std::span<const std::uint8_t> part, const CallSite& site) {
    if (part.empty()) {
      return;
    }
    ssize_t written;
    do {
      written = write(descriptor_, part.data(), part.size());
    } while (written < 0 && errno == EINTR);
    if (written < 0) {
      RaiseHostFailure(HostOperation::Write, errno, site);
    }
    if (static_cast<std::size_t>(written) != part.size()) {
      Raise(ErrorNumber::DiskFull, site);
    }
  }

  // Only when the bits differ, and a filesystem without modes keeps what it shows. A failure is
  // not a write's: it is reported as the file's completion (the close) would be.
  void MatchMode(mode_t mode, const CallSite& site) {
    struct stat status {};
    if (fstat(descriptor_, &status) == 0 && (status.st_mode & 07777) == mode) {
      return;
    }
    if (fchmod(descriptor_, mode) != 0 && !IsUnsupported(errno)) {
      RaiseHostFailure(HostOperation::Close, errno, site);
    }
  }

  // A flush the disk cannot complete is a failed write. Closing a duplicate makes the
  // filesystems that write back on close (FUSE, NFS) do so now, while the lock stays held.
  void Flush(const CallSite& site) {
    if (fsync(descriptor_) != 0) {
      RaiseHostFailure(HostOperation::Write, errno, site);
    }
    const int duplicate = dup(descriptor_);
    if (duplicate >= 0 && close(duplicate) != 0) {
      RaiseHostFailure(HostOperation::Close, errno, site);
    }
  }

  // Gives the file its name; with keepExisting, only while the name is free. False when an
  // unnamed file cannot be linked here (no /proc), before anything changed on disk.
  bool Commit(bool keepExisting, const CallSite& site) {
    const SignalsHeld held;
    if (!named_ && !Link(site)) {
      return false;
    }
    if (keepExisting) {
      TakeFreeName(site);
      return true;
    }
    if (renameat(directory_, name_.c_str(), directory_, target_.c_str()) != 0) {
      RaiseHostFailure(HostOperation::Create, errno, site);  // the destructor removes the link
    }
    named_ = false;
    ClearPendingFile();
    return true;
  }

 private:
  // A rename that fails where the name is taken; without one (some FUSE drivers), a second link,
  // which fails as well, and the temporary name goes with the destructor. A filesystem with
  // neither (FAT) leaves only a last look before the plain rename.
  void TakeFreeName(const CallSite& site) {
    if (renameat2(directory_, name_.c_str(), directory_, target_.c_str(), RENAME_NOREPLACE) == 0) {
      named_ = false;
      ClearPendingFile();
      return;
    }
    if (errno != EINVAL && !IsUnsupported(errno)) {
      RaiseHostFailure(HostOperation::Create, errno, site);
    }
    if (linkat(directory_, name_.c_str(), directory_, target_.c_str(), 0) == 0) {
      return;
    }
    if (errno != EPERM && !IsUnsupported(errno)) {
      RaiseHostFailure(HostOperation::Create, errno, site);
    }
    CheckFreeName(directory_, target_, site);
    if (renameat(directory_, name_.c_str(), directory_, target_.c_str()) != 0) {
      RaiseHostFailure(HostOperation::Create, errno, site);
    }
    named_ = false;
    ClearPendingFile();
  }

  bool LockAndCheckStillNamed() {
    while (flock(descriptor_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        return true;  // no locks here: no run can tell a leftover from a live file either
      }
    }
    struct stat opened {};
    struct stat named {};
    return fstat(descriptor_, &opened) == 0 &&
           fstatat(directory_, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           SameFile(opened, named);
  }

  // Links the unnamed file under a fresh temporary name, as the rename needs; signals are held
  // by the caller. /proc names the open file for any user; AT_EMPTY_PATH needs privilege.
  bool Link(const CallSite& site) {
    char openFile[32];
    std::snprintf(openFile, sizeof openFile, "/proc/self/fd/%d", descriptor_);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
      std::string name = TemporaryNameFor(target_);
      if (linkat(AT_FDCWD, openFile, directory_, name.c_str(), AT_SYMLINK_FOLLOW) != 0 &&
          (errno != ENOENT ||
           linkat(descriptor_, "", directory_, name.c_str(), AT_EMPTY_PATH) != 0)) {
        if (errno == EEXIST) {
          continue;
        }
        if (errno == ENOENT) {
          return false;
        }
        RaiseHostFailure(HostOperation::Create, errno, site);
      }
      name_ = std::move(name);
      named_ = true;
      RegisterPendingFile(directory_, name_);
      return true;
    }
    RaiseHostFailure(HostOperation::Create, EEXIST, site);
  }

  int directory_;
  const std::string& target_;
  int descriptor_ = -1;
  std::string name_;
  bool named_ = false;
};

struct SaveRequest {
  int directory;
  const std::string& target;
  std::span<const std::span<const std::uint8_t>> parts;
  std::optional<mode_t> earlierMode;
  bool keepExisting;
};

// One attempt; false when the unnamed way turned out not to work here, with nothing left.
bool Save(const SaveRequest& request, bool unnamed, const CallSite& site) {
  PendingTemporary temporary(request.directory, request.target);
  // A new file gets 0666 less the umask from the system itself; a replacement starts private
  // and takes the earlier file's bits once written.
  const mode_t mode = request.earlierMode ? 0600 : 0666;
  if (unnamed) {
    if (!temporary.CreateUnnamed(mode, site)) {
      return false;
    }
  } else {
    temporary.CreateNamed(mode, site);
  }
  for (const std::span<const std::uint8_t> part : request.parts) {
    temporary.Write(part, site);
  }
  if (request.earlierMode) {
    temporary.MatchMode(*request.earlierMode, site);
  }
  temporary.Flush(site);
  // The rename is not flushed with a second fsync of the directory: a crash before it reaches
  // the disk leaves the earlier file, whole, which is all the replacement promises.
  return temporary.Commit(request.keepExisting, site);
}

void SaveAtomically(std::string_view name, std::span<const std::span<const std::uint8_t>> parts,
                    bool keepExisting, const CallSite& site) {
  const SplitName split = Split(name, site);
  const DirectoryHandle directory(split.directory, site);
  std::optional<mode_t> earlierMode;
  if (keepExisting) {
    CheckFreeName(directory.descriptor(), split.base, site);
  } else {
    earlierMode = CheckReplaceableTarget(directory.descriptor(), split.base, site);
  }
  const SaveRequest request{directory.descriptor(), split.base, parts, earlierMode, keepExisting};
  RemoveEndedRunsTemporaries(directory.descriptor(), split.base);
  if (!Save(request, true, site)) {
    Save(request, false, site);
  }
}

}  // namespace

void ReplaceFileAtomically(std::string_view name,
                           std::span<const std::span<const std::uint8_t>> parts,
                           const CallSite& site) {
  SaveAtomically(name, parts, false, site);
}

void WriteNewFileAtomically(std::string_view name,
                            std::span<const std::span<const std::uint8_t>> parts,
                            const CallSite& site) {
  SaveAtomically(name, parts, true, site);
}

}  // namespace zarn::platform
