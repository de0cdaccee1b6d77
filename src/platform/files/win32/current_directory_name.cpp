#include "platform/files/current_directory_name.h"

#include <windows.h>

#include "platform/files/win32/wide_names.h"

namespace zarn::platform {

std::optional<std::string> CurrentDirectoryName() {
  const DWORD length = GetCurrentDirectoryW(0, nullptr);
  if (length == 0) {
    return std::nullopt;
  }
  std::wstring name(length, L'\0');
  const DWORD written = GetCurrentDirectoryW(length, name.data());
  if (written == 0 || written >= length) {
    return std::nullopt;  // changed meanwhile
  }
  name.resize(written);
  return Utf8FromWide(name);
}

}  // namespace zarn::platform
