/*
 * Answers with the Windows path rules: either slash separates, and a drive prefix is an ASCII
 * letter and a colon, so "c:d.bmp" gives 2 and "c" gives 0.
 */
#include "platform/files/host_paths.h"

namespace zarn::platform {

bool IsHostPathSeparator(char c) {
  return c == '\\' || c == '/';
}

char HostPathSeparator() {
  return '\\';
}

std::size_t HostDrivePrefixBytes(std::string_view path) {
  const bool letter =
      !path.empty() && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  return letter && path.size() >= 2 && path[1] == ':' ? 2 : 0;
}

}  // namespace zarn::platform
