#include "platform/streams/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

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

void WriteAllOrGiveUp(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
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
