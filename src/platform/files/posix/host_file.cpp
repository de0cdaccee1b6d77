#include "platform/files/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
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

namespace {

enum class ReadStep { Got, Nothing, Failed, NoPositions };

// One read of at most into.size() bytes, at offset or, for a file read forward, where it
// stands. EINTR is asked again; a file with nothing at once gives Nothing, as its end does.
ReadStep ReadOnce(HostFile& file, std::uint64_t offset, std::span<std::uint8_t> into,
                  std::size_t& got) {
  for (;;) {
    const ssize_t n = file.readsForward ? read(file.descriptor, into.data(), into.size())
                                        : pread(file.descriptor, into.data(), into.size(),
                                                static_cast<off_t>(offset));
    if (n > 0) {
      got = static_cast<std::size_t>(n);
      if (file.readsForward) {
        file.forwardPosition += got;
      }
      return ReadStep::Got;
    }
    if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
      return ReadStep::Nothing;
    }
    if (errno == EINTR) {
      continue;
    }
    if (errno == ESPIPE && !file.readsForward) {
      file.readsForward = true;  // no positions: from now on what comes next is all there is
      return ReadStep::NoPositions;
    }
    return ReadStep::Failed;
  }
}

// Brings a file read forward to offset, throwing away what lies before it. False when the file
// stands beyond offset or ends before it.
bool SkipForwardTo(HostFile& file, std::uint64_t offset, const CallSite& site) {
  std::array<std::uint8_t, 4096> discard{};
  while (file.forwardPosition < offset) {
    const std::size_t wanted = static_cast<std::size_t>(
        std::min<std::uint64_t>(discard.size(), offset - file.forwardPosition));
    std::size_t got = 0;
    switch (ReadOnce(file, file.forwardPosition, std::span(discard).first(wanted), got)) {
      case ReadStep::Got: break;
      case ReadStep::Nothing:
      case ReadStep::NoPositions:  // cannot happen: the file is read forward already
        return false;
      case ReadStep::Failed: Raise(ErrorForHostFailure(HostOperation::Read, errno), site);
    }
  }
  return file.forwardPosition == offset;
}

}  // namespace

std::size_t ReadHostFileAt(HostFile& file, std::uint64_t byteOffset, std::span<std::uint8_t> into,
                           const CallSite& site) {
  std::size_t total = 0;
  while (total < into.size()) {
    if (file.readsForward && !SkipForwardTo(file, byteOffset + total, site)) {
      break;
    }
    std::size_t got = 0;
    const ReadStep step = ReadOnce(file, byteOffset + total, into.subspan(total), got);
    if (step == ReadStep::Failed) {
      Raise(ErrorForHostFailure(HostOperation::Read, errno), site);
    }
    if (step == ReadStep::Nothing) {
      break;  // the end, or nothing more at once: what the file gave is all it has
    }
    if (step == ReadStep::NoPositions) {
      continue;  // again, forward from where the file stands
    }
    total += got;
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
