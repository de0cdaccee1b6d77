#include "platform/files/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/host_errors.h"

namespace zarn::platform {
namespace {

// Returns the descriptor or -1 with errno set. O_NONBLOCK keeps a FIFO without a writer or a
// slow device from blocking the open, and stays set so that no read blocks either.
int OpenOnce(const std::string& path) {
  int descriptor;
  do {
    descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

// Creates path as an empty file and closes it. O_EXCL | O_NOFOLLOW: a link in its place, even
// a dangling one, is never followed to create its target.
void CreateEmptyFile(const std::string& path, const CallSite& site) {
  int descriptor;
  do {
    descriptor =
        open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) {
    Raise(ErrorForHostFailure(HostOperation::Create, errno), site);
  }
  if (close(descriptor) != 0 && errno != EINTR) {
    Raise(ErrorForHostFailure(HostOperation::Close, errno), site);
  }
}

}  // namespace

HostFile OpenHostFileForReading(const std::string& path, const CallSite& site) {
  bool created = false;
  for (;;) {
    const int descriptor = OpenOnce(path);
    if (descriptor >= 0) {
      HostFile file{descriptor};
      struct stat status;
      if (fstat(descriptor, &status) != 0) {
        const int hostError = errno;
        ReleaseHostFile(file);
        Raise(ErrorForHostFailure(HostOperation::Open, hostError), site);
      }
      file.sizeAtOpenBytes = static_cast<std::uint64_t>(status.st_size);
      // Byte positions and the end of the file only mean something for a regular file.
      if (!S_ISREG(status.st_mode)) {
        ReleaseHostFile(file);
        Raise(ErrorNumber::PathFileAccessError, site);
      }
      return file;
    }
    const int hostError = errno;
    if (hostError == ENOENT && !created) {
      // A missing directory makes the create fail with ENOENT too: "Path not found".
      CreateEmptyFile(path, site);
      created = true;
      continue;
    }
    Raise(ErrorForHostFailure(HostOperation::Open, hostError), site);
  }
}

std::size_t ReadHostFileAt(const HostFile& file, std::uint64_t byteOffset,
                           std::span<std::uint8_t> into, const CallSite& site) {
  std::size_t total = 0;
  while (total < into.size()) {
    const ssize_t got = pread(file.descriptor, into.data() + total, into.size() - total,
                              static_cast<off_t>(byteOffset + total));
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        break;  // nothing more at once: what the file gave is all it has
      }
      Raise(ErrorForHostFailure(HostOperation::Read, errno), site);
    }
    if (got == 0) {
      break;  // the end of the file
    }
    total += static_cast<std::size_t>(got);
    // A short read that reached the size seen at the open is the end: asking again only to be
    // told so would cost a system call for every icon. One that stops short of it goes on.
    if (total < into.size() && byteOffset + total >= file.sizeAtOpenBytes) {
      break;
    }
  }
  return total;
}

void CloseHostFile(HostFile& file, const CallSite& site) {
  const int descriptor = file.descriptor;
  file.descriptor = -1;
  if (descriptor < 0) {
    return;
  }
  // On Linux the descriptor is released even when close reports a failure, and EINTR is no
  // failure of the file: closing again could close someone else's descriptor.
  if (close(descriptor) != 0 && errno != EINTR) {
    Raise(ErrorForHostFailure(HostOperation::Close, errno), site);
  }
}

void ReleaseHostFile(HostFile& file) noexcept {
  if (file.descriptor >= 0) {
    close(file.descriptor);
  }
  file.descriptor = -1;
}

}  // namespace zarn::platform
