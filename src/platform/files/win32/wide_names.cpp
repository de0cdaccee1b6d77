/*
 * Converts names between UTF-8 and UTF-16 and builds absolute paths in "\\?\" form. Windows does
 * not normalize such paths, so separators, "." and ".." have to be resolved here, which Joined
 * does. FullPathOfUserPath chooses the base by how the path begins, while FullPathOfListedName
 * starts from the current directory. Failure is an empty string throughout, and Joined turns an
 * empty base into an empty result, so callers need one check at the end.
 */
#include "platform/files/win32/wide_names.h"

#include <windows.h>

#include "platform/files/host_paths.h"

namespace zarn::platform {
namespace {

constexpr std::wstring_view kLongPrefix = L"\\\\?\\";
constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";

// The host's separators are ASCII, so a wide one is the same character.
bool IsSeparator(wchar_t c) {
  // The range test has to come first: the cast alone would turn U+015C into 0x5C, a backslash.
  return c < 0x80 && IsHostPathSeparator(static_cast<char>(c));
}

bool IsDriveLetter(wchar_t c) {
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

// An absolute Win32 path as the host gives it ("C:\dir", "\\server\share\dir") in "\\?\" form.
std::wstring Prefixed(std::wstring absolute) {
  if (absolute.starts_with(kLongPrefix)) {
    return absolute;
  }
  if (absolute.size() >= 2 && IsSeparator(absolute[0]) && IsSeparator(absolute[1])) {
    // The two leading separators give way to the prefix: "\\server\share" becomes
    // "\\?\UNC\server\share".
    return std::wstring(kLongPrefix) + L"UNC\\" + absolute.substr(2);
  }
  return std::wstring(kLongPrefix) + absolute;
}

std::wstring CurrentDirectory() {
  std::wstring name = CurrentDirectoryPath();
  return name.empty() ? name : Prefixed(std::move(name));
}

// The current directory of another drive, as "X:" alone names it (no device name is involved).
std::wstring DriveDirectory(wchar_t letter) {
  const wchar_t drive[] = {letter, L':', L'\0'};
  wchar_t buffer[MAX_PATH + 1];
  // On success the count leaves out the terminator, so it is at most MAX_PATH. For a buffer too
  // small it is the size needed, which is larger, and the result is empty.
  const DWORD written = GetFullPathNameW(drive, MAX_PATH + 1, buffer, nullptr);
  if (written == 0 || written > MAX_PATH) {
    return {};
  }
  return Prefixed(std::wstring(buffer, written));
}

// How much of a "\\?\" path is its root: "\\?\C:" or "\\?\UNC\server\share".
std::size_t RootLength(std::wstring_view path) {
  const std::size_t start = kLongPrefix.size();
  if (path.size() <= start) {
    return path.size();
  }
  if (path.substr(start).starts_with(L"UNC\\")) {
    // The search starts past "UNC\". In "\\?\UNC\srv\pub\x" the separators are found at 11 and 15,
    // so the root is the first 15 characters, "\\?\UNC\srv\pub".
    const std::size_t server = path.find(L'\\', start + 4);
    if (server == std::wstring_view::npos) {
      return path.size();
    }
    const std::size_t share = path.find(L'\\', server + 1);
    return share == std::wstring_view::npos ? path.size() : share;
  }
  const std::size_t end = path.find(L'\\', start);
  return end == std::wstring_view::npos ? path.size() : end;
}

// Appends the parts of rest to base, resolving "." and ".." (which never climbs above the
// root); a separator at the end of rest is kept.
std::wstring Joined(std::wstring base, std::wstring_view rest, bool (*separates)(wchar_t)) {
  if (base.empty()) {
    return {};
  }
  // Each part brings its own separator, so "\\?\C:\" is first cut to "\\?\C:", and the root is
  // measured on that.
  while (!base.empty() && base.back() == L'\\') {
    base.pop_back();
  }
  const std::size_t root = RootLength(base);
  std::size_t at = 0;
  while (at < rest.size()) {
    std::size_t end = at;
    while (end < rest.size() && !separates(rest[end])) {
      ++end;
    }
    const std::wstring_view part = rest.substr(at, end - at);
    if (part == L"..") {
      const std::size_t last = base.rfind(L'\\');
      // From "\\?\C:\a", ".." cuts at index 6, which is the root's length, and leaves "\\?\C:". A
      // further ".." finds nothing beyond the root and is dropped.
      if (base.size() > root && last != std::wstring::npos && last >= root) {
        base.resize(last);
      }
    } else if (!part.empty() && part != L".") {
      // Empty parts were skipped, so doubled separators collapse into one.
      base += L'\\';
      base += part;
    }
    at = end + 1;
  }
  // This matters for "C:\": its only part is empty, and the separator added here makes "\\?\C:\",
  // the root directory, instead of "\\?\C:", the volume.
  if (!rest.empty() && separates(rest.back())) {
    base += L'\\';
  }
  return base;
}

bool IsSlash(wchar_t c) {
  return c == L'/';
}

}  // namespace

std::wstring WideFromUtf8(std::string_view utf8) {
  if (utf8.empty()) {
    return {};
  }
  const int size = static_cast<int>(utf8.size());
  // The first call only measures. The length is passed explicitly, so no terminator is counted,
  // and the strict flag makes invalid bytes fail here.
  const int length =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
  if (length <= 0) {
    return {};
  }
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), length);
  return wide;
}

std::string Utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) {
    return {};
  }
  const int size = static_cast<int>(wide.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) {
    return {};
  }
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

std::wstring CurrentDirectoryPath() {
  const DWORD length = GetCurrentDirectoryW(0, nullptr);
  if (length == 0) {
    return {};
  }
  std::wstring name(length, L'\0');
  const DWORD written = GetCurrentDirectoryW(length, name.data());
  // The measuring call counts the terminator and the filling call does not: "C:\dir" gives 7, then
  // 6. A count that is not smaller means the name outgrew the buffer.
  if (written == 0 || written >= length) {
    return {};  // changed meanwhile
  }
  name.resize(written);
  return name;
}

std::wstring FullPathOfUserPath(std::string_view path) {
  const std::wstring wide = WideFromUtf8(path);
  if (wide.empty()) {
    return {};
  }
  const std::wstring_view name = wide;
  if (name.starts_with(kLongPrefix) || name.starts_with(kDevicePrefix)) {
    return wide;  // the host's own forms, given on purpose
  }
  if (name.size() >= 2 && IsSeparator(name[0]) && IsSeparator(name[1])) {
    // "\\server\share\rest" is "\\?\UNC\server\share\rest".
    return Joined(std::wstring(kLongPrefix) + L"UNC", name.substr(1), IsSeparator);
  }
  if (name.size() >= 2 && IsDriveLetter(name[0]) && name[1] == L':') {
    if (name.size() > 2 && IsSeparator(name[2])) {
      return Joined(std::wstring(kLongPrefix) + std::wstring(name.substr(0, 2)), name.substr(2),
                    IsSeparator);
    }
    return Joined(DriveDirectory(name[0]), name.substr(2), IsSeparator);  // "D:name"
  }
  std::wstring current = CurrentDirectory();
  if (!name.empty() && IsSeparator(name[0])) {
    // An empty current directory has a root length of 0, so it stays empty and the failure reaches
    // the caller through Joined.
    current.resize(RootLength(current));  // "\dir": from the current drive's root
  }
  return Joined(std::move(current), name, IsSeparator);
}

std::wstring FullPathOfListedName(std::wstring_view relativePath) {
  // A colon is not refused, as it is part of the name here, and neither is "/", which divides the
  // parts.
  if (relativePath.empty() || relativePath.find_first_of(L"\\\"*<>?|") != std::wstring_view::npos) {
    return {};
  }
  for (const wchar_t c : relativePath) {
    if (c < 0x20) {
      return {};
    }
  }
  return Joined(CurrentDirectory(), relativePath, IsSlash);
}

}  // namespace zarn::platform
