// The entries of the current directory, as the host lists them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "errors/error.h"

namespace zarn::platform {

enum class DirectoryEntryKind : std::uint8_t {
  RegularFile,
  LinkToRegularFile,
  Other,  // directory, dangling link, link loop, FIFO, device, socket
};

struct DirectoryEntry {
  std::string name;  // the exact bytes of the host's entry
  DirectoryEntryKind kind = DirectoryEntryKind::Other;
};

// Every entry but "." and "..", in the host's order. A directory that cannot be opened or read
// to its end raises the failure table's error (a refused listing is no empty directory).
std::vector<DirectoryEntry> ListCurrentDirectory(const CallSite& site = CallSite::current());

}  // namespace zarn::platform
