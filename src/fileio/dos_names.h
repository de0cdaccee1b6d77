// The one mapping between host file names and the DOS names the program works with: upper-case
// 8.3 names where the host name is a valid short name, deterministic "~n" aliases otherwise.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn {

struct DosNameEntry {
  std::string dosName;   // upper case, 8.3 with the period, at most 12 characters
  std::string hostName;  // the exact bytes of the host's directory entry
};

struct DosDirectory {
  std::vector<DosNameEntry> entries;  // in byte order of their host names
};

// Maps every host name of a directory; the same set of names gives the same mapping in any
// order. No two entries get the same DOS name. Names no directory entry can have ("", ".",
// "..", names holding '/' or NUL) are left out.
DosDirectory MapHostNames(const std::vector<std::string>& hostNames);

// The host name a DOS name stands for (compared case-insensitively), if the directory holds it.
std::optional<std::string> HostNameFor(const DosDirectory& directory, std::string_view dosName);

// The DOS name the mapping gave this exact host name, if the directory holds it.
std::optional<std::string> DosNameFor(const DosDirectory& directory, std::string_view hostName);

// The upper-case 8.3 form of a host name that is a valid DOS short name as it stands.
std::optional<std::string> ShortNameOf(std::string_view hostName);

}  // namespace zarn
