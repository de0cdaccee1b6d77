#include "fileio/dos_names.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "fileio/dos_text.h"

namespace zarn {
namespace {

// The characters a DOS short name may hold; lower-case letters stand for their upper case.
bool IsShortNameChar(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
    return true;
  }
  return std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool AllShortNameChars(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return IsShortNameChar(static_cast<unsigned char>(c)); });
}

// A name that no entry of a directory can have would open something else, or something
// outside it: the empty name, "." and "..", a name with a '/' or a NUL in it (the host would
// see only what comes before the NUL).
bool CanNameAnEntry(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

struct AliasParts {
  std::string stem;       // at most 6 valid characters, never empty
  std::string extension;  // at most 3 valid characters
};

// The stem keeps the valid characters of the name before its last dot (blanks and dots
// dropped, each run of other invalid bytes one "_"); the extension the first valid characters
// after the last dot. A leading dot starts no extension.
AliasParts AliasPartsOf(std::string_view hostName) {
  const std::size_t lastDot = hostName.rfind('.');
  const bool hasExtension = lastDot != std::string_view::npos && lastDot != 0;
  const std::string_view base = hasExtension ? hostName.substr(0, lastDot) : hostName;
  AliasParts parts;
  bool inInvalidRun = false;
  for (const char c : base) {
    if (parts.stem.size() == kMaxNameChars - 2) {
      break;
    }
    if (IsShortNameChar(static_cast<unsigned char>(c))) {
      parts.stem += AsciiUpper(c);
      inInvalidRun = false;
    } else if (c != ' ' && c != '.' && !inInvalidRun) {
      parts.stem += '_';
      inInvalidRun = true;
    }
  }
  if (parts.stem.empty()) {
    parts.stem = "_";
  }
  if (hasExtension) {
    for (const char c : hostName.substr(lastDot + 1)) {
      if (parts.extension.size() == kMaxExtensionChars) {
        break;
      }
      if (IsShortNameChar(static_cast<unsigned char>(c))) {
        parts.extension += AsciiUpper(c);
      }
    }
  }
  return parts;
}

// Where the search for a free alias goes on. Aliases that differ only in their number form one
// set for each count of digits: the stem cut to what fits beside that many digits, and the
// extension; names whose stems differ only past the cut share it. Numbers are only ever taken,
// so no search goes back: each taken alias is passed over once in all, and the numbering stays
// linear however many names share a stem.
struct AliasNumbers {
  // By stem and extension: the fewest digits whose set may still have a free number.
  std::unordered_map<std::string, std::size_t> digitsFrom;
  // By digit count, cut stem and extension: the lowest number that may be free in that set.
  std::unordered_map<std::string, std::uint32_t> nextNumber;
};

// The alias with the lowest number whose text is not taken yet, taken now; none once all ten
// million numbers of its stem are.
std::optional<std::string> NextAlias(const AliasParts& parts,
                                     std::unordered_set<std::string>& taken,
                                     AliasNumbers& numbers) {
  const std::string suffix = parts.extension.empty() ? "" : "." + parts.extension;
  std::size_t& digits = numbers.digitsFrom.try_emplace(parts.stem + suffix, 1).first->second;
  for (; digits < kMaxNameChars; ++digits) {
    std::uint32_t first = 1;
    for (std::size_t d = 1; d < digits; ++d) {
      first *= 10;
    }
    const std::uint32_t last = first * 10 - 1;
    const std::string stem =
        parts.stem.substr(0, std::min(parts.stem.size(), kMaxNameChars - 1 - digits));
    // The digit count leads, and the stem holds no dot: no two sets share a key.
    std::uint32_t& number =
        numbers.nextNumber.try_emplace(static_cast<char>('0' + digits) + stem + suffix, first)
            .first->second;
    for (; number <= last; ++number) {
      std::string candidate = stem + "~" + std::to_string(number) + suffix;
      if (taken.insert(candidate).second) {
        return candidate;
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ShortNameOf(std::string_view hostName) {
  const std::size_t dot = hostName.find('.');
  const std::string_view name = hostName.substr(0, dot);
  if (name.empty() || name.size() > kMaxNameChars || !AllShortNameChars(name)) {
    return std::nullopt;
  }
  if (dot != std::string_view::npos) {
    const std::string_view extension = hostName.substr(dot + 1);
    if (extension.empty() || extension.size() > kMaxExtensionChars ||
        !AllShortNameChars(extension)) {
      return std::nullopt;
    }
  }
  return UpperCase(hostName);
}

DosDirectory MapHostNames(const std::vector<std::string>& hostNames) {
  // Byte order first, so that which name keeps its short name and which alias gets which
  // number depends only on the set of names.
  std::vector<std::string> sorted = hostNames;
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  std::erase_if(sorted, [](const std::string& name) { return !CanNameAnEntry(name); });

  std::vector<std::optional<std::string>> dosNames(sorted.size());
  std::unordered_set<std::string> taken;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    std::optional<std::string> shortName = ShortNameOf(sorted[i]);
    if (shortName && taken.insert(*shortName).second) {
      dosNames[i] = std::move(shortName);
    }
  }
  // Aliases come second, so that none takes a short name that a later host name holds.
  AliasNumbers numbers;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (!dosNames[i]) {
      dosNames[i] = NextAlias(AliasPartsOf(sorted[i]), taken, numbers);
    }
  }

  DosDirectory directory;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (dosNames[i]) {  // only a directory of ten million alike names runs out of numbers
      directory.entries.push_back(DosNameEntry{std::move(*dosNames[i]), std::move(sorted[i])});
    }
  }
  return directory;
}

std::optional<std::string> HostNameFor(const DosDirectory& directory, std::string_view dosName) {
  const std::string_view wanted = WithoutTrailingBlanks(dosName);
  for (const DosNameEntry& entry : directory.entries) {
    if (EqualIgnoringAsciiCase(entry.dosName, wanted)) {
      return entry.hostName;
    }
  }
  return std::nullopt;
}

std::optional<std::string> DosNameFor(const DosDirectory& directory, std::string_view hostName) {
  const auto mapped = std::lower_bound(
      directory.entries.begin(), directory.entries.end(), hostName,
      [](const DosNameEntry& entry, std::string_view name) { return entry.hostName < name; });
  if (mapped == directory.entries.end() || mapped->hostName != hostName) {
    return std::nullopt;
  }
  return mapped->dosName;
}

}  // namespace zarn
