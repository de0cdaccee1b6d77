#include "platform/files/atomic_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "platform/files/host_errors.h"
#include "platform/files/pending_file.h"

namespace zarn::platform {
namespace {

[[noreturn]] void RaiseHostFailure(HostOperation operation, int hostError, const CallSite& site) {
  Raise(ErrorForHostFailure(operation, hostError), site);
}

struct ReplacementPaths {
  std::string target;      // absolute, so the signal handler finds the temporary file too
  std::string directory;   // absolute
  std::string tempPrefix;  // "<directory>/.<name>."
};

ReplacementPaths PathsFor(std::string_view name, const CallSite& site) {
  ReplacementPaths paths;
  if (!name.empty() && name.front() == '/') {
    paths.target = name;
  } else {
    char workingDirectory[PATH_MAX];
    if (getcwd(workingDirectory, sizeof workingDirectory) == nullptr) {
      RaiseHostFailure(HostOperation::Open, errno, site);
    }
    paths.target = workingDirectory;
    if (paths.target.back() != '/') {
      paths.target += '/';
    }
    paths.target += name;
  }
  const std::size_t slash = paths.target.find_last_of('/');
  const std::string baseName = paths.target.substr(slash + 1);
  if (baseName.empty()) {  // "" or "dir/": names no file
    Raise(ErrorNumber::PathFileAccessError, site);
  }
  paths.directory = slash == 0 ? std::string("/") : paths.target.substr(0, slash);
  paths.tempPrefix = paths.target.substr(0, slash + 1) + "." + baseName + ".";
  return paths;
}

// The permission bits of the file that name holds now, or nothing when there is none. Refuses
// what may not be replaced, and checks the write access that writing the file in place needs.
std::optional<mode_t> CheckReplaceableTarget(const std::string& target, const CallSite& site) {
  struct stat status {};
  if (lstat(target.c_str(), &status) != 0) {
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
  if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) {
    RaiseHostFailure(HostOperation::Open, errno, site);
  }
  // The read and write bits only: the new file may belong to someone else than the old one, and
  // must not inherit set-user-ID, set-group-ID or sticky bits.
  return status.st_mode & 0777;
}

std::string RandomSuffix() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char noise[6] = {};
  if (getrandom(noise, sizeof noise, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof noise)) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    unsigned long mixed = static_cast<unsigned long>(now.tv_nsec) ^
                          (static_cast<unsigned long>(getpid()) << 20) ^
                          static_cast<unsigned long>(now.tv_sec);
    for (unsigned char& byte : noise) {
      byte = static_cast<unsigned char>(mixed);
      mixed = mixed * 6364136223846793005ul + 1442695040888963407ul;
    }
  }
  std::string suffix;
  for (const unsigned char byte : noise) {
    suffix += kAlphabet[byte % (sizeof kAlphabet - 1)];
  }
  return suffix;
}

// The temporary file while it is written. Unless committed, leaving the scope (an error on its
// way to the report) closes and removes it.
class PendingTemporary {
 public:
  PendingTemporary() = default;
  PendingTemporary(const PendingTemporary&) = delete;
  PendingTemporary& operator=(const PendingTemporary&) = delete;
  ~PendingTemporary() {
    if (descriptor_ >= 0) {
      close(descriptor_);
    }
    if (linked_) {
      unlink(path_.c_str());
      ClearPendingFile();
    }
  }

  // Creates the file exclusively under a fresh name. Signals are held off meanwhile, so that a
  // file exists on disk only while the signal handler can find it.
  void Create(const std::string& prefix, mode_t mode, const CallSite& site) {
    if (prefix.size() + 6 >= PATH_MAX) {
      RaiseHostFailure(HostOperation::Create, ENAMETOOLONG, site);
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string path = prefix + RandomSuffix();
      sigset_t all;
      sigset_t previous;
      sigfillset(&all);
      sigprocmask(SIG_BLOCK, &all, &previous);
      const int descriptor =
          open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
      const int openError = errno;
      if (descriptor >= 0) {
        descriptor_ = descriptor;
        path_ = std::move(path);
        linked_ = true;
        RegisterPendingFile(path_);  // fits: the length was checked above
      }
      sigprocmask(SIG_SETMASK, &previous, nullptr);
      if (descriptor >= 0) {
        return;
      }
      if (openError != EEXIST) {
        RaiseHostFailure(HostOperation::Create, openError, site);
      }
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

  void SetMode(mode_t mode, const CallSite& site) {
    if (fchmod(descriptor_, mode) != 0) {
      RaiseHostFailure(HostOperation::Write, errno, site);
    }
  }

  // A flush the disk cannot complete is a failed write.
  void FlushAndClose(const CallSite& site) {
    if (fsync(descriptor_) != 0) {
      RaiseHostFailure(HostOperation::Write, errno, site);
    }
    const int descriptor = descriptor_;
    descriptor_ = -1;  // released even when close reports an error
    if (close(descriptor) != 0) {
      RaiseHostFailure(HostOperation::Close, errno, site);
    }
  }

  void RenameOver(const std::string& target, const CallSite& site) {
    if (rename(path_.c_str(), target.c_str()) != 0) {
      RaiseHostFailure(HostOperation::Create, errno, site);
    }
    linked_ = false;
    ClearPendingFile();
  }

 private:
  int descriptor_ = -1;
  std::string path_;
  bool linked_ = false;
};

}  // namespace

void IgnoreFileSizeSignal() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(SIGXFSZ, &action, nullptr);
}

void ReplaceFileAtomically(std::string_view name,
                           std::span<const std::span<const std::uint8_t>> parts,
                           const CallSite& site) {
  const ReplacementPaths paths = PathsFor(name, site);
  const std::optional<mode_t> earlierMode = CheckReplaceableTarget(paths.target, site);

  PendingTemporary temporary;
  // A new file gets 0666 less the umask from the system itself; a replacement starts private
  // and takes the earlier file's bits once written.
  temporary.Create(paths.tempPrefix, earlierMode ? 0600 : 0666, site);
  for (const std::span<const std::uint8_t> part : parts) {
    temporary.Write(part, site);
  }
  if (earlierMode) {
    temporary.SetMode(*earlierMode, site);
  }
  temporary.FlushAndClose(site);
  // The rename is not flushed with a second fsync of the directory: a crash before it reaches
  // the disk leaves the earlier file, whole, which is all the replacement promises.
  temporary.RenameOver(paths.target, site);
}

}  // namespace zarn::platform
