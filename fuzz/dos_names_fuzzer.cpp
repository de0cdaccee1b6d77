// The host-to-DOS name mapping over arbitrary sets of directory entries. Every DOS name is an
// upper-case short name of at most 12 characters, no two alike, each leads back to its host
// name, and the mapping does not depend on the order the host lists the names in.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "fileio/dos_names.h"

namespace {

constexpr std::size_t kMaxNames = 400;
constexpr std::size_t kMaxNameBytes = 255;

[[noreturn]] void Finding(const char* what, const std::string& name) {
  std::fprintf(stderr, "dos_names_fuzzer: %s: \"%s\"\n", what, name.c_str());
  std::abort();
}

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return text;
}

void CheckShortName(const std::string& dosName) {
  if (dosName.empty() || dosName.size() > 12) {
    Finding("a DOS name is empty or longer than 12 characters", dosName);
  }
  for (const char c : dosName) {
    if ((c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) < 0x21 || c == '/') {
      Finding("a DOS name holds a lower-case letter, a blank, a control byte or a slash", dosName);
    }
  }
  // The program opens files by these names again, so each must be a short name as it stands.
  const std::optional<std::string> again = zarn::ShortNameOf(dosName);
  if (!again || *again != dosName) {
    Finding("a DOS name is not a short name of itself", dosName);
  }
}

// The entries as a set of pairs: the same for any listing order.
std::set<std::pair<std::string, std::string>> Pairs(const zarn::DosDirectory& directory) {
  std::set<std::pair<std::string, std::string>> pairs;
  for (const zarn::DosNameEntry& entry : directory.entries) {
    pairs.emplace(entry.dosName, entry.hostName);
  }
  return pairs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Names are split at '/' (and NUL), which no directory entry holds; a directory has each name
  // once, and never "." or ".." as a file.
  std::vector<std::string> names;
  std::set<std::string> seen;
  std::string current;
  const auto flush = [&] {
    if (!current.empty() && current != "." && current != ".." && current.size() <= kMaxNameBytes &&
        seen.insert(current).second) {
      names.push_back(current);
    }
    current.clear();
  };
  for (std::size_t i = 0; i < size && names.size() < kMaxNames; ++i) {
    if (data[i] == '/' || data[i] == 0) {
      flush();
    } else {
      current.push_back(static_cast<char>(data[i]));
    }
  }
  flush();

  for (const std::string& name : names) {
    if (const std::optional<std::string> shortName = zarn::ShortNameOf(name)) {
      CheckShortName(*shortName);
      if (Lower(*shortName) != Lower(name)) {
        Finding("a short name changed more than the letter case", name);
      }
    }
  }

  const zarn::DosDirectory directory = zarn::MapHostNames(names);
  std::set<std::string> dosNames;
  std::set<std::string> hostNames;
  for (const zarn::DosNameEntry& entry : directory.entries) {
    CheckShortName(entry.dosName);
    if (!dosNames.insert(Lower(entry.dosName)).second) {
      Finding("two host names share a DOS name", entry.dosName);
    }
    if (!seen.count(entry.hostName) || !hostNames.insert(entry.hostName).second) {
      Finding("an entry's host name was not listed, or is listed twice", entry.hostName);
    }
    for (const std::string& asked : {entry.dosName, Lower(entry.dosName)}) {
      const std::optional<std::string> host = zarn::HostNameFor(directory, asked);
      if (!host || *host != entry.hostName) {
        Finding("a DOS name does not lead back to its host name", entry.dosName);
      }
    }
  }
  if (hostNames.size() != names.size()) {
    Finding("a host name got no DOS name", std::to_string(names.size() - hostNames.size()));
  }

  std::vector<std::string> reversed(names.rbegin(), names.rend());
  std::rotate(reversed.begin(), reversed.begin() + static_cast<std::ptrdiff_t>(reversed.size() / 3),
              reversed.end());
  if (Pairs(zarn::MapHostNames(reversed)) != Pairs(directory)) {
    Finding("the mapping depends on the listing order", "");
  }
  return 0;
}
