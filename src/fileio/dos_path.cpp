/*
 * Turns a typed file name into a checked DOS path, and that path into a host path. MakeFullDosPath
 * looks for a device first, then takes off blanks and drive, and has ResolvedParts cut the rest at
 * its separators, normalise and check each part and resolve the dots. HostPathFor works on the
 * parts that result and looks a name up in the directory only when it stands alone.
 */
#include "fileio/dos_path.h"

#include <array>
#include <optional>

#include "fileio/dos_text.h"

namespace zarn {
namespace {

constexpr std::size_t kDeviceWordChars = 4;
constexpr std::array<std::string_view, 9> kDeviceWords = {"KYBD", "SCRN", "CONS", "COM1", "COM2",
                                                          "LPT1", "LPT2", "LPT3", "PIPE"};
constexpr std::string_view kForbiddenChars = "\"+,:;<=>[]|";

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// Only the first five characters count, so "LPT1:X" is a device too, while "LPT1" without the
// colon is an ordinary name.
bool NamesDevice(std::string_view name) {
  if (name.size() < kDeviceWordChars + 1 || name[kDeviceWordChars] != ':') {
    return false;
  }
  for (const std::string_view word : kDeviceWords) {
    if (EqualIgnoringAsciiCase(name.substr(0, kDeviceWordChars), word)) {
      return true;
    }
  }
  return false;
}

// A part as DOS takes it: a dot before the ninth character of a long part without one, the
// characters after the third of an extension ignored, an empty extension dropped.
std::string NormalPart(std::string_view part) {
  // "LONGFILENAME" becomes "LONGFILE.NAME" and is then cut to "LONGFILE.NAM".
  std::string normal(part);
  std::size_t dot = normal.find('.');
  if (dot == std::string::npos && normal.size() > kMaxNameChars) {
    normal.insert(kMaxNameChars, 1, '.');
    dot = kMaxNameChars;
  }
  if (dot != std::string::npos) {
    normal.resize(std::min(normal.size(), dot + 1 + kMaxExtensionChars));
  }
  normal.resize(WithoutTrailingBlanks(normal).size());
  return normal;
}

bool IsValidPart(std::string_view part) {
  if (part == "." || part == "..") {
    return true;
  }
  // Expects a part already cut by NormalPart: "A.BMP.X" arrives as "A.BMP" and passes, "A.B.C"
  // keeps both dots and fails. An empty part comes from a doubled or trailing separator.
  if (part.empty() || part.front() == '.' || part.find('.') != part.rfind('.')) {
    return false;
  }
  for (const char c : part) {
    // Unsigned, so that bytes from 0x80 up are not taken for control characters.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || c == '*' || c == '?' || kForbiddenChars.find(c) != std::string_view::npos) {
      return false;
    }
  }
  return true;
}

std::optional<std::vector<std::string>> ResolvedParts(std::string_view rest) {
  std::vector<std::string> parts;
  if (!rest.empty() && IsSeparator(rest.front())) {
    rest.remove_prefix(1);  // the root; a relative name starts there too
  }
  if (rest.empty()) {
    return parts;
  }
  for (;;) {
    std::size_t end = 0;
    while (end < rest.size() && !IsSeparator(rest[end])) {
      ++end;
    }
    std::string part = NormalPart(rest.substr(0, end));
    if (!IsValidPart(part)) {
      return std::nullopt;
    }
    if (part.size() > 1 && part.back() == '.' && part != "..") {
      part.pop_back();  // an empty extension: "A." is "A"
    }
    if (part == "..") {
      if (!parts.empty()) {
        parts.pop_back();  // at the root ".." stays there
      }
    } else if (part != ".") {
      parts.push_back(part);
    }
    if (end == rest.size()) {
      return parts;
    }
    rest.remove_prefix(end + 1);
  }
}

// "C:\SUB\A.BMP"
std::string FullPathText(const DosPath& path) {
  std::string text{path.drive, ':', '\\'};
  for (std::size_t i = 0; i < path.parts.size(); ++i) {
    if (i > 0) {
      text += '\\';
    }
    text += path.parts[i];
  }
  return text;
}

}  // namespace

DosPath MakeFullDosPath(std::string_view name) {
  // The kind starts as BadName, so each early return below refuses the name unless it sets another
  // kind.
  DosPath path;
  if (NamesDevice(name)) {
    path.kind = DosPathKind::Device;
    return path;
  }
  const std::string upper = UpperCase(WithoutTrailingBlanks(name));
  std::string_view rest = upper;
  if (rest.size() >= 2 && IsLetter(rest[0]) && rest[1] == ':') {
    path.drive = rest[0];
    rest.remove_prefix(2);
  }
  if (rest.empty()) {
    return path;  // no file named
  }
  std::optional<std::vector<std::string>> parts = ResolvedParts(rest);
  if (!parts) {
    return path;
  }
  path.parts = std::move(*parts);
  // The limit applies to the resolved path with its "C:\" in front, not to the text as typed.
  if (FullPathText(path).size() > kMaxFullPathChars) {
    path.parts.clear();
    return path;
  }
  path.kind = DosPathKind::File;
  return path;
}

std::string HostPathFor(const DosPath& path, const DosDirectory& directory) {
  // The root itself, as from "\" or "SUB\..", has no parts.
  if (path.parts.empty()) {
    return ".";
  }
  // The directory lists only the current directory, so "SUB\A.BMP" skips the lookup and opens as
  // "SUB/A.BMP".
  if (path.parts.size() == 1) {
    if (std::optional<std::string> hostName = HostNameFor(directory, path.parts.front())) {
      return *hostName;
    }
  }
  std::string hostPath;
  for (const std::string& part : path.parts) {
    if (!hostPath.empty()) {
      hostPath += '/';
    }
    hostPath += part;
  }
  return hostPath;
}

}  // namespace zarn
