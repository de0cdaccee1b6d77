// Opening an entry of the current directory by the name its listing gave.
#pragma once

#include <windows.h>

#include <string_view>

namespace zarn::platform {

// Everyone else may read, write and remove the file meanwhile, as a DOS open allowed.
inline constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// CreateFileW with OPEN_EXISTING for a path relative to the current directory, "/" between its
// parts, each part taken whole. A name that no path can carry (Wine lists Unix names holding
// "\" or a wildcard as they are) is looked up in the listing and opened by its file id. On
// failure INVALID_HANDLE_VALUE, with the reason in GetLastError.
HANDLE OpenListedEntry(std::wstring_view relativePath, DWORD access, DWORD flags);

}  // namespace zarn::platform
