/*
 * POSIX path rules: '/' alone separates names, and no path has a drive prefix.
 */
#include "platform/files/host_paths.h"

namespace zarn::platform {

bool IsHostPathSeparator(char c) {
  return c == '/';
}

char HostPathSeparator() {
  return '/';
}

std::size_t HostDrivePrefixBytes(std::string_view /*path*/) {
  return 0;
}

}  // namespace zarn::platform
