#include "platform/files/atomic_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "platform/files/host_errors.h"
#include "platform/files/posix/kept_metadata.h"
#include "platform/files/posix/pending_record.h"
#include "platform/files/posix/replace_target.h"
#include "platform/files/posix/same_file.h"
#include "platform/files/posix/stale_sweep.h"
#include "platform/files/temporary_name_noise.h"

namespace zarn::platform {
namespace {

constexpr int kNameAttempts = 100;

[[noreturn]] void RaiseHostFailure(HostOperation operation, int hostError, const CallSite& site) {
  Raise(ErrorForHostFailure(operation, hostError), site);
}

#if !defined(__EMSCRIPTEN__)
// A call this filesystem does not have: nothing to keep.
bool IsUnsupported(int hostError) {
  return hostError == ENOSYS || hostError == EOPNOTSUPP || hostError == ENOTSUP;
}
#endif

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

// A descriptor closed with its scope.
class Descriptor {
 public:
  explicit Descriptor(int descriptor = -1) : descriptor_(descriptor) {}
  ~Descriptor() {
    if (descriptor_ >= 0) {
      close(descriptor_);
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return descriptor_; }
  void reset(int descriptor) {
    if (descriptor_ >= 0) {
      close(descriptor_);
    }
    descriptor_ = descriptor;
  }

 private:
  int descriptor_;
};

std::size_t TotalBytes(std::span<const std::span<const std::uint8_t>> parts) {
  std::size_t total = 0;
  for (const std::span<const std::uint8_t> part : parts) {
    total += part.size();
  }
  return total;
}

// Whether the open file holds exactly the parts' bytes, and nothing after them: a font file is
// one read, and one byte more asked for shows a longer file.
bool HoldsExactly(int descriptor, std::span<const std::span<const std::uint8_t>> parts) {
  std::uint8_t buffer[8192];
  const std::size_t total = TotalBytes(parts);
  std::size_t part = 0;
  std::size_t inPart = 0;
  for (std::size_t at = 0; at <= total;) {
    const std::size_t want = std::min(sizeof buffer, total + 1 - at);
    const ssize_t got = pread(descriptor, buffer, want, static_cast<off_t>(at));
    if (got < 0) {
      return false;
    }
    if (got == 0) {
      return at == total;
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(got);) {
      while (part < parts.size() && inPart == parts[part].size()) {
        ++part;
        inPart = 0;
      }
      if (part == parts.size()) {
        return false;  // longer than the new content
      }
      const std::size_t run =
          std::min(static_cast<std::size_t>(got) - i, parts[part].size() - inPart);
      if (std::memcmp(buffer + i, parts[part].data() + inPart, run) != 0) {
        return false;
      }
      i += run;
      inPart += run;
    }
    at += static_cast<std::size_t>(got);
    if (static_cast<std::size_t>(got) < want) {
      return at == total;  // a short read of a regular file is its end
    }
  }
  return false;
}

// One file of a save: its name, what its name holds now, and the temporary file that takes it.
struct SaveTarget {
  std::string directoryName;
  std::string base;
  // For the *at calls only: no read or search right needed on it. Owned by the first target in
  // that directory, shared by the ones after it.
  int directory = -1;
  Descriptor ownDirectory;
  std::span<const std::span<const std::uint8_t>> parts;
  std::optional<struct stat> earlier;
  Descriptor earlierOpen;  // the earlier file, where this user may read it
  bool unchanged = false;
};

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
      ForgetPendingFile(record_);
    }
    if (descriptor_ >= 0) {
      close(descriptor_);
    }
  }

  int descriptor() const { return descriptor_; }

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
          record_ = RegisterPendingFile(directory_, name_);  // fits: the length was checked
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
      ForgetPendingFile(record_);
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

  // The disk starts writing now, so that the flushes of a save's files overlap. Only a hint:
  // the flush reports what fails.
  void StartWriteback() {
#if !defined(__EMSCRIPTEN__)  // the page's memory has no disk behind it (nor the call)
    sync_file_range(descriptor_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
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

  // Links the unnamed file under a fresh temporary name, as the rename needs. False when it
  // cannot be linked here (no /proc), before anything changed on disk. The descriptor itself
  // (AT_EMPTY_PATH) is the cheaper way, open to privileged users and, on newer kernels, to the
  // user who opened the file; /proc names the open file for any user. Signals are held by the
  // caller.
  bool Name(const CallSite& site) {
    if (named_) {
      return true;
    }
    char openFile[32];
    std::snprintf(openFile, sizeof openFile, "/proc/self/fd/%d", descriptor_);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
      std::string name = TemporaryNameFor(target_);
      if (linkat(descriptor_, "", directory_, name.c_str(), AT_EMPTY_PATH) != 0 &&
          (errno != ENOENT ||
           linkat(AT_FDCWD, openFile, directory_, name.c_str(), AT_SYMLINK_FOLLOW) != 0)) {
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
      record_ = RegisterPendingFile(directory_, name_);
      return true;
    }
    RaiseHostFailure(HostOperation::Create, EEXIST, site);
  }

  // Gives the named file the target's name; with keepExisting, only while the name is free.
  // Signals are held by the caller.
  void Commit(bool keepExisting, const CallSite& site) {
    if (keepExisting) {
      TakeFreeName(site);
      return;
    }
    if (renameat(directory_, name_.c_str(), directory_, target_.c_str()) != 0) {
      RaiseHostFailure(HostOperation::Create, errno, site);  // the destructor removes the link
    }
    Renamed();
  }

 private:
  void Renamed() {
    named_ = false;
    ForgetPendingFile(record_);
  }

  // A rename that fails where the name is taken; without one (some FUSE drivers), a second link,
  // which fails as well, and the temporary name goes with the destructor. A filesystem with
  // neither (FAT, exFAT) leaves only a last look before the plain rename.
  void TakeFreeName(const CallSite& site) {
#if !defined(__EMSCRIPTEN__)
    if (renameat2(directory_, name_.c_str(), directory_, target_.c_str(), RENAME_NOREPLACE) == 0) {
      Renamed();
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
#endif
    // The page's memory filesystem has neither (no renameat2, and every link fails), but it
    // belongs to the one page: nothing else can take the name between the look and the rename.
    const TargetLook look = LookAtTarget(directory_, target_, true);
    if (look.refusal) {
      Raise(*look.refusal, site);
    }
    if (renameat(directory_, name_.c_str(), directory_, target_.c_str()) != 0) {
      RaiseHostFailure(HostOperation::Create, errno, site);
    }
    Renamed();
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

  int directory_;
  const std::string& target_;
  int descriptor_ = -1;
  std::string name_;
  bool named_ = false;
  int record_ = -1;
};

// The directory and name, refused when they name no file or the temporary name would not fit.
void SplitInto(SaveTarget& target, const SaveTarget* previous, std::string_view name,
               const CallSite& site) {
  SplitName split = SplitDirectoryAndBase(name);
  if (split.base.empty()) {  // "" or "dir/": names no file
    Raise(ErrorNumber::PathFileAccessError, site);
  }
  if (split.base.size() + kTemporaryNameExtraBytes > NAME_MAX) {
    RaiseHostFailure(HostOperation::Create, ENAMETOOLONG, site);
  }
  target.directoryName = std::move(split.directory);
  target.base = std::move(split.base);
  if (previous != nullptr && previous->directoryName == target.directoryName) {
    target.directory = previous->directory;
    return;
  }
  const int directory = open(target.directoryName.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) {
    // Part of making the new file: no free descriptor is "Too many files".
    RaiseHostFailure(HostOperation::Create, errno, site);
  }
  target.ownDirectory.reset(directory);
  target.directory = directory;
}

// A target that holds the new bytes already, with what a replace would give it, is flushed in
// place (cheap on a clean file): no temporary file, no rename.
bool FlushIfUnchanged(SaveTarget& target, const CallSite& site) {
  const struct stat& earlier = *target.earlier;
  if (target.earlierOpen.get() < 0 ||
      static_cast<std::size_t>(earlier.st_size) != TotalBytes(target.parts) ||
      !ReplaceKeepsOwnerAndMode(earlier) || !HoldsExactly(target.earlierOpen.get(), target.parts)) {
    return false;
  }
  if (fdatasync(target.earlierOpen.get()) != 0) {
    RaiseHostFailure(HostOperation::Write, errno, site);
  }
  return true;
}

void LookAtEveryTarget(std::span<SaveTarget> targets, bool keepExisting, const CallSite& site) {
  for (SaveTarget& target : targets) {
    const TargetLook look = LookAtTarget(target.directory, target.base, keepExisting);
    if (look.refusal) {
      Raise(*look.refusal, site);
    }
    target.earlier = look.earlier;
    if (!target.earlier) {
      continue;
    }
    const int opened = openat(target.directory, target.base.c_str(),
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat status {};
    if (opened >= 0 && fstat(opened, &status) == 0 && SameFile(status, *target.earlier)) {
      target.earlierOpen.reset(opened);
    } else if (opened >= 0) {
      close(opened);
    }
  }
}

// One listing of each directory, or the one the run made, for the sweep of ended runs' files.
void RemoveEveryEndedRunsTemporaries(std::span<SaveTarget> targets,
                                     const std::vector<std::string_view>* listedNames) {
  std::vector<std::string> listed;
  std::vector<std::string_view> names;
  const std::string* listedDirectory = nullptr;
  for (const SaveTarget& target : targets) {
    if (listedNames == nullptr &&
        (listedDirectory == nullptr || *listedDirectory != target.directoryName)) {
      listed = ListNamesForSweep(target.directory);
      names.assign(listed.begin(), listed.end());
      listedDirectory = &target.directoryName;
    }
    RemoveEndedRunsTemporaries(target.directory, listedNames ? *listedNames : names, target.base,
                               TotalBytes(target.parts));
  }
}

// One attempt; false when the unnamed way turned out not to work here, with nothing left.
bool SaveChanged(std::span<SaveTarget> targets, std::span<const FileToSave> files, bool unnamed,
                 bool keepExisting, std::vector<std::string_view>* replaced, const CallSite& site) {
  std::vector<std::unique_ptr<PendingTemporary>> temporaries;
  std::vector<std::string_view> names;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    SaveTarget& target = targets[i];
    if (target.unchanged) {
      continue;
    }
    auto temporary = std::make_unique<PendingTemporary>(target.directory, target.base);
    // A new file gets 0666 less the umask from the system itself; a replacement starts
    // private and takes the earlier file's bits once written.
    const mode_t mode = target.earlier ? 0600 : 0666;
    if (unnamed) {
      if (!temporary->CreateUnnamed(mode, site)) {
        return false;
      }
    } else {
      temporary->CreateNamed(mode, site);
    }
    for (const std::span<const std::uint8_t> part : target.parts) {
      temporary->Write(part, site);
    }
    if (target.earlier) {
      const EarlierFile earlier{*target.earlier, target.earlierOpen.get(), target.directory,
                                target.base.c_str()};
      KeepMetadata(earlier, temporary->descriptor(), site);
    }
    temporary->StartWriteback();
    temporaries.push_back(std::move(temporary));
    names.push_back(files[i].name);
  }
  for (const auto& temporary : temporaries) {
    temporary->Flush(site);
  }
  // Every catchable signal held once over the names and renames of the whole batch, rather
  // than around each, so that the handler never finds a file half registered.
  const SignalsHeld held;
  for (const auto& temporary : temporaries) {
    if (!temporary->Name(site)) {
      return false;
    }
  }
  // The renames are not flushed with a further fsync of the directory: a crash before they
  // reach the disk leaves the earlier files, whole, which is all the replacement promises.
  for (std::size_t i = 0; i < temporaries.size(); ++i) {
    temporaries[i]->Commit(keepExisting, site);
    if (replaced != nullptr) {
      replaced->push_back(names[i]);
    }
  }
  return true;
}

void SaveAll(std::span<const FileToSave> files, const std::vector<std::string_view>* listedNames,
             bool keepExisting, std::vector<std::string_view>* replaced, const CallSite& site) {
  // Within what the signal handler can record at once.
  for (std::size_t from = 0; from < files.size(); from += kPendingFiles) {
    const std::span<const FileToSave> batch =
        files.subspan(from, std::min(kPendingFiles, files.size() - from));
    std::vector<SaveTarget> targets(batch.size());
    for (std::size_t i = 0; i < batch.size(); ++i) {
      SplitInto(targets[i], i > 0 ? &targets[i - 1] : nullptr, batch[i].name, site);
      targets[i].parts = batch[i].parts;
    }
    LookAtEveryTarget(targets, keepExisting, site);
    RemoveEveryEndedRunsTemporaries(targets, listedNames);
    for (SaveTarget& target : targets) {
      target.unchanged = target.earlier && FlushIfUnchanged(target, site);
    }
    if (!SaveChanged(targets, batch, true, keepExisting, replaced, site)) {
      SaveChanged(targets, batch, false, keepExisting, replaced, site);
    }
  }
}

}  // namespace

void ReplaceFilesAtomically(std::span<const FileToSave> files,
                            const std::vector<std::string_view>* listedNames,
                            std::vector<std::string_view>* replaced, const CallSite& site) {
  SaveAll(files, listedNames, false, replaced, site);
}

void ReplaceFileAtomically(std::string_view name,
                           std::span<const std::span<const std::uint8_t>> parts,
                           const CallSite& site) {
  const FileToSave file{name, parts};
  SaveAll({&file, 1}, nullptr, false, nullptr, site);
}

void WriteNewFilesAtomically(std::span<const FileToSave> files, const CallSite& site) {
  SaveAll(files, nullptr, true, nullptr, site);
}

void WriteNewFileAtomically(std::string_view name,
                            std::span<const std::span<const std::uint8_t>> parts,
                            const CallSite& site) {
  const FileToSave file{name, parts};
  SaveAll({&file, 1}, nullptr, true, nullptr, site);
}

}  // namespace zarn::platform
