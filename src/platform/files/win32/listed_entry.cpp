/*
 * Opens an entry by its full path where one can be formed, and otherwise scans the current
 * directory for exactly that name and opens the file id found there. Both ways share the file
 * fully and leave the reason for a failure in GetLastError, so the scan saves that code across its
 * own cleanup.
 */
#include "platform/files/win32/listed_entry.h"

#include <string>
#include <vector>

#include "platform/files/win32/wide_names.h"

namespace zarn::platform {
namespace {

// The directory's entries in the host's records, searched for one of exactly that name.
HANDLE OpenByFileId(std::wstring_view name, DWORD access, DWORD flags) {
  const std::wstring here = FullPathOfUserPath(".");
  const HANDLE directory = CreateFileW(here.c_str(), FILE_LIST_DIRECTORY, kShareAll, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (directory == INVALID_HANDLE_VALUE) {
    return INVALID_HANDLE_VALUE;
  }
  std::vector<unsigned char> records(64 * 1024);
  // The restart class begins at the first entry; the class set inside the loop goes on where the
  // last buffer ended.
  FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
  // Stands when the scan runs out without a match, so the caller sees a missing file, not
  // ERROR_NO_MORE_FILES.
  DWORD failure = ERROR_FILE_NOT_FOUND;
  while (GetFileInformationByHandleEx(directory, kind, records.data(),
                                      static_cast<DWORD>(records.size()))) {
    kind = FileIdBothDirectoryInfo;
    std::size_t at = 0;
    for (;;) {
      const auto* record = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(records.data() + at);
      // The length is in bytes and no terminating zero is promised: 10 bytes make a view of 5
      // units.
      const std::wstring_view listed(record->FileName, record->FileNameLength / sizeof(wchar_t));
      if (listed == name) {
        FILE_ID_DESCRIPTOR id{};
        id.dwSize = sizeof id;
        id.Type = FileIdType;
        id.FileId = record->FileId;
        const HANDLE opened = OpenFileById(directory, &id, access, kShareAll, nullptr, flags);
        // Taken before CloseHandle, which may overwrite it.
        failure = GetLastError();
        CloseHandle(directory);
        SetLastError(failure);
        return opened;
      }
      // Zero marks the last record of this buffer, not of the directory.
      if (record->NextEntryOffset == 0) {
        break;
      }
      at += record->NextEntryOffset;
    }
  }
  if (GetLastError() != ERROR_NO_MORE_FILES) {
    failure = GetLastError();
  }
  CloseHandle(directory);
  SetLastError(failure);
  return INVALID_HANDLE_VALUE;
}

}  // namespace

HANDLE OpenListedEntry(std::wstring_view relativePath, DWORD access, DWORD flags) {
  const std::wstring path = FullPathOfListedName(relativePath);
  if (!path.empty()) {
    return CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
  }
  // Only a name of this directory has an entry to look up.
  if (relativePath.empty() || relativePath.find(L'/') != std::wstring_view::npos) {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  return OpenByFileId(relativePath, access, flags);
}

}  // namespace zarn::platform
