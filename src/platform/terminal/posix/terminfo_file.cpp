#include "platform/terminal/posix/terminfo_file.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/files/read_only_file.h"

namespace zarn::platform {

namespace {

constexpr int kShortNumbersMagic = 0432;
constexpr int kLongNumbersMagic = 01036;
constexpr std::size_t kHeaderShorts = 6;
// The longest description the library reads.
constexpr std::size_t kLargestEntryBytes = 32768;
// The directories the library searches after the environment's, in its order.
constexpr std::string_view kSystemDirectories[] = {"/etc/terminfo", "/lib/terminfo",
                                                   "/usr/share/terminfo"};

// The description's fields are little-endian, whatever the machine.
int Short(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::int16_t>(bytes[at] | (bytes[at + 1] << 8));
}

int Long(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[at]) |
                                   (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
                                   (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
                                   (static_cast<std::uint32_t>(bytes[at + 3]) << 24));
}

// A name the library takes as it is: no path, nothing hidden, nothing to quote.
bool IsPlainTypeName(std::string_view type) {
  if (type.empty() || type.size() > 128 || type.front() == '.') {
    return false;
  }
  for (const char c : type) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.' || c == '+';
    if (!plain) {
      return false;
    }
  }
  return true;
}

// The extended capabilities after the table, if any: not used here, but a section that does not
// fit in the file could make the library refuse the whole description.
bool ExtensionFits(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t numberBytes) {
  if (at >= bytes.size()) {
    return true;
  }
  constexpr std::size_t kExtensionShorts = 5;
  if (bytes.size() - at < 2 * kExtensionShorts) {
    return false;
  }
  const int flagCount = Short(bytes, at);
  const int numberCount = Short(bytes, at + 2);
  const int stringCount = Short(bytes, at + 4);
  const int itemCount = Short(bytes, at + 6);
  const int tableBytes = Short(bytes, at + 8);
  if (flagCount < 0 || numberCount < 0 || stringCount < 0 || itemCount < 0 || tableBytes < 0 ||
      itemCount < stringCount) {
    return false;
  }
  std::size_t numbersAt = at + 2 * kExtensionShorts + static_cast<std::size_t>(flagCount);
  numbersAt += numbersAt % 2;
  const std::size_t end = numbersAt + numberBytes * static_cast<std::size_t>(numberCount) +
                          2 * static_cast<std::size_t>(itemCount) +
                          static_cast<std::size_t>(tableBytes);
  return end <= bytes.size();
}

bool IsSet(const char* variable) {
  return std::getenv(variable) != nullptr;
}

}  // namespace

std::optional<TerminfoEntry> ParseTerminfo(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 2 * kHeaderShorts) {
    return std::nullopt;
  }
  const int magic = Short(bytes, 0);
  if (magic != kShortNumbersMagic && magic != kLongNumbersMagic) {
    return std::nullopt;
  }
  const std::size_t numberBytes = magic == kLongNumbersMagic ? 4 : 2;
  const int namesBytes = Short(bytes, 2);
  const int flagCount = Short(bytes, 4);
  const int numberCount = Short(bytes, 6);
  const int stringCount = Short(bytes, 8);
  const int tableBytes = Short(bytes, 10);
  if (namesBytes < 1 || flagCount < 0 || numberCount < 0 || stringCount < 0 || tableBytes < 0) {
    return std::nullopt;
  }
  const std::size_t flagsAt = 2 * kHeaderShorts + static_cast<std::size_t>(namesBytes);
  std::size_t numbersAt = flagsAt + static_cast<std::size_t>(flagCount);
  numbersAt += numbersAt % 2;  // numbers start on an even byte
  const std::size_t stringsAt = numbersAt + numberBytes * static_cast<std::size_t>(numberCount);
  const std::size_t tableAt = stringsAt + 2 * static_cast<std::size_t>(stringCount);
  const std::size_t end = tableAt + static_cast<std::size_t>(tableBytes);
  if (end > bytes.size()) {
    return std::nullopt;
  }
  const std::span<const std::uint8_t> table = bytes.subspan(tableAt, end - tableAt);

  TerminfoEntry entry;
  const auto flag = [&](std::uint16_t index) {
    return index < flagCount && bytes[flagsAt + index] != 0;
  };
  entry.genericType = flag(kGenericTypeFlag);
  entry.hardCopy = flag(kHardCopyFlag);
  const auto number = [&](std::uint16_t index) {
    if (index >= numberCount) {
      return -1;
    }
    const std::size_t at = numbersAt + numberBytes * index;
    return numberBytes == 4 ? Long(bytes, at) : Short(bytes, at);
  };
  entry.columns = number(kColumnsNumber);
  entry.lines = number(kLinesNumber);
  for (std::size_t i = 0; i < kTerminfoStrings; ++i) {
    const std::uint16_t index = kTerminfoStringPlaces[i].index;
    if (index >= stringCount) {
      continue;  // a description older than the capability
    }
    const int offset = Short(bytes, stringsAt + 2u * index);
    if (offset == -1 || offset == -2) {
      continue;  // absent, or cancelled
    }
    if (offset < 0 || static_cast<std::size_t>(offset) >= table.size()) {
      return std::nullopt;
    }
    const std::span<const std::uint8_t> rest = table.subspan(static_cast<std::size_t>(offset));
    std::size_t length = 0;
    while (length < rest.size() && rest[length] != 0) {
      ++length;
    }
    if (length == rest.size()) {
      return std::nullopt;  // not ended within the table
    }
    entry.strings[i] = std::string(reinterpret_cast<const char*>(rest.data()), length);
  }
  if (!ExtensionFits(bytes, end + end % 2, numberBytes)) {
    return std::nullopt;
  }
  return entry;
}

std::vector<std::string> TerminfoSearchPaths(std::string_view type) {
  // The library reads no place from the environment of a program running with other ids than
  // its user's; it searches TERMINFO_DIRS too, may take a TERMCAP entry, and LINES and COLUMNS
  // change what it gives.
  if (!IsPlainTypeName(type) || getuid() != geteuid() || getgid() != getegid() ||
      IsSet("TERMINFO_DIRS") || IsSet("TERMCAP") || IsSet("LINES") || IsSet("COLUMNS")) {
    return {};
  }
  std::vector<std::string> directories;
  if (const char* terminfo = std::getenv("TERMINFO"); terminfo != nullptr) {
    if (*terminfo == '\0') {
      return {};
    }
    directories.emplace_back(terminfo);
  }
  if (const char* home = std::getenv("HOME"); home != nullptr) {
    if (*home == '\0') {
      return {};
    }
    directories.push_back(std::string(home) + "/.terminfo");
  }
  directories.insert(directories.end(), std::begin(kSystemDirectories),
                     std::end(kSystemDirectories));
  std::vector<std::string> paths;
  for (const std::string& directory : directories) {
    paths.push_back(directory + '/' + type.front() + '/' + std::string(type));
  }
  return paths;
}

std::optional<TerminfoEntry> ReadTerminfoFile() {
  const char* type = std::getenv("TERM");
  if (type == nullptr) {
    return std::nullopt;
  }
  for (const std::string& path : TerminfoSearchPaths(type)) {
    const FileHead head = ReadFileHead(path, kLargestEntryBytes + 1);
    if (head.outcome == FileHeadOutcome::Missing) {
      continue;
    }
    // Anything but a readable file of a size the library reads whole: a place that is a
    // database, an entry it would refuse or cut.
    if (head.outcome != FileHeadOutcome::Read || head.sizeBytes > kLargestEntryBytes) {
      return std::nullopt;
    }
    std::optional<TerminfoEntry> entry = ParseTerminfo(head.bytes);
    // The library refuses a generic or a hard-copy type, and puts CC in place of a settable
    // command character: left to it.
    if (entry && (entry->genericType || entry->hardCopy ||
                  (IsSet("CC") && entry->String(TerminfoString::CommandCharacter)))) {
      return std::nullopt;
    }
    return entry;
  }
  return std::nullopt;  // not found here: the library may know more places
}

}  // namespace zarn::platform
