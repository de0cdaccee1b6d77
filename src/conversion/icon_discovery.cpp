/*
 * Fills the icon list from the directory listing and puts it in order. CollectIconNames first maps
 * the whole listing to DOS names, then filters it by kind and extension; SortIconNames orders the
 * first count entries, whose index becomes the icon's slot. The mapping stays in directory, where
 * later opens find the names.
 */
#include "conversion/icon_discovery.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "fileio/dos_text.h"
#include "platform/files/directory.h"

namespace zarn {

namespace {

constexpr std::string_view kIconExtension = "bmp";

// Byte order of unsigned values, as the entries are compared.
bool Greater(const IconName& a, const IconName& b) {
  for (std::size_t k = 0; k < kIconNameBytes; ++k) {
    // Plain char may be signed; without the casts, bytes from 0x80 up could sort before the ASCII
    // letters.
    const auto x = static_cast<unsigned char>(a[k]);
    const auto y = static_cast<unsigned char>(b[k]);
    if (x != y) {
      return x > y;
    }
  }
  return false;
}

bool IsIconFile(const platform::DirectoryEntry& entry) {
  switch (entry.kind) {
    case platform::DirectoryEntryKind::RegularFile:
    case platform::DirectoryEntryKind::LinkToRegularFile: return HasIconExtension(entry.name);
    case platform::DirectoryEntryKind::Other: return false;
  }
  return false;
}

}  // namespace

IconName MakeIconName(std::string_view name) {
  IconName entry;
  entry.fill(' ');
  std::copy_n(name.begin(), std::min(name.size(), kIconNameBytes), entry.begin());
  return entry;
}

bool HasIconExtension(std::string_view hostName) {
  // A leading dot marks a hidden file and starts no extension: ".bmp" is the hidden file "bmp",
  // as the DOS name mapping sees it too.
  const std::size_t dot = hostName.rfind('.');
  return dot != std::string_view::npos && dot != 0 &&
         EqualIgnoringAsciiCase(hostName.substr(dot + 1), kIconExtension);
}

std::int16_t CollectIconNames(IconNameList& list, DosDirectory& directory) {
  const std::vector<platform::DirectoryEntry> listing = platform::ListCurrentDirectory();
  std::vector<std::string> hostNames;
  hostNames.reserve(listing.size());
  for (const platform::DirectoryEntry& entry : listing) {
    hostNames.push_back(entry.name);
  }
  directory = MapHostNames(hostNames);

  std::int16_t count = 0;
  for (const platform::DirectoryEntry& entry : listing) {
    if (static_cast<std::size_t>(count) == list.size()) {
      break;  // no entry is ever written outside the list
    }
    if (!IsIconFile(entry)) {
      continue;
    }
    const std::optional<std::string> dosName = DosNameFor(directory, entry.name);
    // A name without a DOS name takes up no place, so the first count entries of the list stay
    // free of gaps.
    if (!dosName) {
      continue;
    }
    list[static_cast<std::size_t>(count)] = MakeIconName(*dosName);
    ++count;
  }
  return count;
}

void SortIconNames(IconNameList& list, std::int16_t count) {
  std::int16_t limit = count;
  do {
    // Entries from the last exchange on are already in place, so the next pass stops there. C A B
    // becomes A B C with last = 2, the second pass exchanges nothing, and limit 0 ends the loop; a
    // count of 0 or 1 ends after one empty pass.
    std::int16_t last = 0;
    for (std::int16_t i = 1; i < limit; ++i) {
      if (Greater(list[i - 1], list[i])) {
        std::swap(list[i - 1], list[i]);
        last = i;
      }
    }
    limit = last;
  } while (limit != 0);
}

}  // namespace zarn
