// Host file handles for the file layers above: opening with the access fallback, creating a
// missing file, positioned reads and closing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "errors/error.h"

namespace zarn::platform {

enum class HostAccess : std::uint8_t { ReadWrite, WriteOnly, ReadOnly };

struct HostFile {
  int descriptor = -1;
  HostAccess access = HostAccess::ReadWrite;
  std::uint64_t sizeAtOpenBytes = 0;  // a read that reaches it ends without asking again
};

// Opens the regular file at path with the widest access the host grants: read/write, else
// write-only, else read-only. A missing file is created empty first (never through a link) and
// then opened the same way. FIFOs and devices never block the open; anything but a regular
// file is refused with "Path/File access error".
HostFile OpenHostFileWithFallback(const std::string& path,
                                  const CallSite& site = CallSite::current());

// Reads from byteOffset until into is full or the file ends; returns the bytes read.
std::size_t ReadHostFileAt(const HostFile& file, std::uint64_t byteOffset,
                           std::span<std::uint8_t> into,
                           const CallSite& site = CallSite::current());

// Releases the handle; a failure the host reports is raised after the handle is gone.
void CloseHostFile(HostFile& file, const CallSite& site = CallSite::current());

// Releases the handle without looking at the answer, for an open that fails after it.
void ReleaseHostFile(HostFile& file) noexcept;

}  // namespace zarn::platform
