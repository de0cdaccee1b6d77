#include "platform/files/directory.h"

#include <windows.h>

#include <string_view>

#include "platform/files/host_errors.h"
#include "platform/files/win32/listed_entry.h"
#include "platform/files/win32/wide_names.h"

namespace zarn::platform {
namespace {

// Where the link leads, asked by opening it (which follows it) without any access to the data.
DirectoryEntryKind KindOfLinkTarget(const wchar_t* name) {
  const HANDLE target = OpenListedEntry(name, 0, FILE_FLAG_BACKUP_SEMANTICS);
  if (target == INVALID_HANDLE_VALUE) {
    return DirectoryEntryKind::Other;  // dangling, a loop, or not ours to look at
  }
  BY_HANDLE_FILE_INFORMATION information{};
  const bool regular = GetFileInformationByHandle(target, &information) &&
                       (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
                       GetFileType(target) == FILE_TYPE_DISK;
  CloseHandle(target);
  return regular ? DirectoryEntryKind::LinkToRegularFile : DirectoryEntryKind::Other;
}

DirectoryEntryKind KindOf(const WIN32_FIND_DATAW& found) {
  const DWORD attributes = found.dwFileAttributes;
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    return DirectoryEntryKind::Other;
  }
  // Other reparse points (cloud placeholders, deduplicated files) are files in their own right.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
      found.dwReserved0 == IO_REPARSE_TAG_SYMLINK) {
    return KindOfLinkTarget(found.cFileName);
  }
  return DirectoryEntryKind::RegularFile;
}

HANDLE StartListing(WIN32_FIND_DATAW& found) {
  return FindFirstFileExW(L"*", FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                          FIND_FIRST_EX_LARGE_FETCH);
}

}  // namespace

// The long names only: the file system's own short names (cAlternateFileName) are not asked
// for, since the DOS names come from the program's own mapping on every host.
// A search that stops before ERROR_NO_MORE_FILES is refused, as on every host.
std::vector<DirectoryEntry> ListCurrentDirectory(const CallSite& site) {
  std::vector<DirectoryEntry> entries;
  WIN32_FIND_DATAW found{};
  const HANDLE search = StartListing(found);
  if (search == INVALID_HANDLE_VALUE) {
    // A drive's root holds no "." and "..": an empty one finds no file at all.
    if (GetLastError() == ERROR_FILE_NOT_FOUND) {
      return entries;
    }
    Raise(ErrorForHostFailure(HostOperation::List, static_cast<int>(GetLastError())), site);
  }
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") {
      continue;
    }
    entries.push_back(DirectoryEntry{Utf8FromWide(name), KindOf(found)});
  } while (FindNextFileW(search, &found));
  const DWORD ended = GetLastError();
  FindClose(search);
  if (ended != ERROR_NO_MORE_FILES) {
    Raise(ErrorForHostFailure(HostOperation::List, static_cast<int>(ended)), site);
  }
  return entries;
}

std::optional<ErrorNumber> ListingRefusal() {
  WIN32_FIND_DATAW found{};
  const HANDLE search = StartListing(found);
  if (search != INVALID_HANDLE_VALUE) {
    FindClose(search);
    return std::nullopt;
  }
  const DWORD hostError = GetLastError();
  if (hostError == ERROR_FILE_NOT_FOUND) {
    return std::nullopt;  // an empty drive root
  }
  return ErrorForHostFailure(HostOperation::List, static_cast<int>(hostError));
}

bool MakeDirectoryUnlessTaken(const std::string& path, const CallSite& site) {
  const std::wstring widePath = FullPathOfUserPath(path);
  if (widePath.empty()) {
    Raise(path.empty() ? ErrorNumber::PathNotFound : ErrorNumber::BadFileName, site);
  }
  if (CreateDirectoryW(widePath.c_str(), nullptr)) {
    return true;
  }
  const DWORD hostError = GetLastError();
  if (hostError == ERROR_ALREADY_EXISTS || hostError == ERROR_FILE_EXISTS) {
    return false;
  }
  Raise(ErrorForHostFailure(HostOperation::Create, static_cast<int>(hostError)), site);
}

}  // namespace zarn::platform
