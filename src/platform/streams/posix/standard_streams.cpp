#include "platform/streams/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/host_errors.h"

namespace zarn::platform {

void OpenMissingStandardStreams() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) {
      continue;
    }
    // open() returns the lowest free number, which is this one: 0..descriptor - 1 are open.
    const int opened = open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
    if (opened > 2) {
      close(opened);  // cannot happen while the lower numbers are taken; never keep a stray
    }
  }
}

namespace {

WriteResult Failed(int hostError) {
  if (hostError == EPIPE) {
    return WriteResult{WriteOutcome::ReaderGone};
  }
  return WriteResult{WriteOutcome::Refused, ErrorForHostFailure(HostOperation::Write, hostError)};
}

}  // namespace

WriteResult WriteAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written < 0) {
      return Failed(errno);
    }
    if (written == 0) {
      return Failed(ENOSPC);  // no byte taken and no reason given: nothing more will fit
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

// Closing a second descriptor of the same open file runs the filesystem's flush as closing the
// last one would, and leaves the descriptor itself in place.
WriteResult FinishWriting(int descriptor) {
  const int copy = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) {
    return {};  // nothing open there, or no descriptor to spare: no flush to learn about
  }
  if (close(copy) != 0 && errno != EINTR) {
    return Failed(errno);
  }
  return {};
}

KeyText ReadByteAsKey(int descriptor, const std::function<void()>& onInterrupted) {
  KeyText key;
  for (;;) {
    const ssize_t got = read(descriptor, key.bytes.data(), 1);
    if (got == 1) {
      key.length = 1;
      return key;
    }
    if (got < 0 && errno == EINTR) {
      if (onInterrupted) {
        onInterrupted();
      }
      continue;
    }
    key.endOfInput = true;
    return key;
  }
}

}  // namespace zarn::platform
