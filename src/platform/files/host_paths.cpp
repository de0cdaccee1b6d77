/*
 * Splits and joins paths as text alone, without asking the disk: NameStart finds the one cut that
 * the directory part and the name part share, so the two put together give the path back.
 */
#include "platform/files/host_paths.h"

namespace zarn::platform {
namespace {

std::size_t NameStart(std::string_view path) {
  const std::size_t drive = HostDrivePrefixBytes(path);
  std::size_t at = path.size();
  // Stopping at drive keeps the prefix out of the name: where "C:" counts as two bytes, "C:a"
  // gives 2.
  while (at > drive && !IsHostPathSeparator(path[at - 1])) {
    --at;
  }
  return at;
}

}  // namespace

std::string_view DirectoryPartOf(std::string_view path) {
  return path.substr(0, NameStart(path));
}

std::string_view NamePartOf(std::string_view path) {
  return path.substr(NameStart(path));
}

std::string ParentDirectoryOf(std::string_view path) {
  const std::string_view directory = DirectoryPartOf(path);
  return directory.empty() ? std::string(".") : std::string(directory);
}

std::string PathBeside(std::string_view path, std::string_view name) {
  return std::string(DirectoryPartOf(path)) + std::string(name);
}

std::string PathInside(std::string_view directory, std::string_view name) {
  if (directory.empty() || directory == ".") {
    return std::string(name);
  }
  std::string path(directory);
  // A separator after a bare "C:" would turn the drive's current directory into its root.
  if (!NamePartOf(directory).empty()) {  // no separator (or bare drive) at its end yet
    path += HostPathSeparator();
  }
  return path + std::string(name);
}

}  // namespace zarn::platform
