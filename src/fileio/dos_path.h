// How the open sees a file name: a full DOS path on a notional current drive whose root is the
// host's current directory, checked as DOS checks it, then turned into the host path to open.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/dos_names.h"

namespace zarn {

inline constexpr char kCurrentDrive = 'C';
inline constexpr std::size_t kMaxFullPathChars = 129;

enum class DosPathKind : std::uint8_t {
  File,
  BadName,  // a wildcard, a forbidden character, a misplaced dot, or too long
  Device,   // a device word and a colon: names no file
};

struct DosPath {
  DosPathKind kind = DosPathKind::BadName;
  char drive = kCurrentDrive;
  // From the root: upper case, extensions cut to three characters, "." and ".." resolved.
  std::vector<std::string> parts;
};

DosPath MakeFullDosPath(std::string_view name);

// The host path relative to the current directory. A name of the current directory that the
// directory maps opens exactly that host file; any other opens as its DOS form.
std::string HostPathFor(const DosPath& path, const DosDirectory& directory);

}  // namespace zarn
