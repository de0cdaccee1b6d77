// The entries of the current directory, as the host lists them, and making a directory.
#pragma once

#include <cstdint>
#include <optional>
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

// The error ListCurrentDirectory would raise as it opens the directory (one that may be entered
// but not read), or none: for a caller that names the directory in its own words.
std::optional<ErrorNumber> ListingRefusal();

// Makes the directory path (its parent must be there), with the permissions a new directory
// gets. False, with nothing changed, when the name is taken already (by a directory or anything
// else); any other refusal raises the failure table's error.
bool MakeDirectoryUnlessTaken(const std::string& path, const CallSite& site = CallSite::current());

}  // namespace zarn::platform
