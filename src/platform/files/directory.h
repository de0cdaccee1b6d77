// The entries of the current directory, as the host lists them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// Every entry but "." and "..", in the host's order. A directory that cannot be read lists
// what was read before the failure (nothing when it cannot be opened), as a search that stops
// finds no further names.
std::vector<DirectoryEntry> ListCurrentDirectory();

}  // namespace zarn::platform
