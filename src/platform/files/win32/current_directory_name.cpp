/*
 * Gives the current directory's path as UTF-8, passing an empty wide path on as nullopt, not an
 * empty string.
 */
#include "platform/files/current_directory_name.h"

#include "platform/files/win32/wide_names.h"

namespace zarn::platform {

std::optional<std::string> CurrentDirectoryName() {
  const std::wstring name = CurrentDirectoryPath();
  if (name.empty()) {
    return std::nullopt;
  }
  return Utf8FromWide(name);
}

}  // namespace zarn::platform
