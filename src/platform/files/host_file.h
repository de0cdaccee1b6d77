// Host file handles for the file layers above: opening for reading, creating a missing file,
// positioned reads that never block, and closing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "errors/error.h"

namespace zarn::platform {

struct HostFile {
  int descriptor = -1;                // open for reading only, non-blocking
  std::uint64_t sizeAtOpenBytes = 0;  // a read that reaches it ends without asking again
  // A file that cannot be read at an offset (ESPIPE: some pseudo-files, some FUSE files) is read
  // forward from where its last read stopped, which is then here.
  bool readsForward = false;
  std::uint64_t forwardPosition = 0;
};

// Opens the regular file at path for reading, and for nothing more: asking for write access too
// would copy the file up on an overlay, break a lease on it and show watchers a close after a
// write. A file that grants writing but not reading is refused here, with the error its first
// read would get. A missing file is created empty first (never through a link) and then
// opened. FIFOs and devices never
// block the open; anything but a regular file is refused with "Path/File access error".
// The path is relative to the current directory, "/" between its parts, and each part is a name
// as the listing gives it, taken whole: on Windows too, "CON.bmp" or "c:d.bmp" is a file of the
// folder. (POSIX takes any path.)
HostFile OpenHostFileForReading(const std::string& path,
                                const CallSite& site = CallSite::current());

// Reads from byteOffset until into is full or the file ends; returns the bytes read. A file
// that has nothing to give at once (a regular file that waits for data, such as a kernel log)
// ends there: the read never blocks. A file read forward gives what follows its last read,
// skipping up to byteOffset; bytes before where it stands are gone and read as its end.
std::size_t ReadHostFileAt(HostFile& file, std::uint64_t byteOffset, std::span<std::uint8_t> into,
                           const CallSite& site = CallSite::current());

// Releases the handle; a failure the host reports is raised after the handle is gone.
void CloseHostFile(HostFile& file, const CallSite& site = CallSite::current());

// Releases the handle without looking at the answer, for an open that fails after it.
void ReleaseHostFile(HostFile& file) noexcept;

}  // namespace zarn::platform
