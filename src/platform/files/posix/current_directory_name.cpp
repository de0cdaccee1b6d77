/*
 * Asks getcwd for the working directory; any failure, such as a name too long for the buffer,
 * gives nullopt.
 */
#include "platform/files/current_directory_name.h"

#include <limits.h>
#include <unistd.h>

#include <array>

namespace zarn::platform {

std::optional<std::string> CurrentDirectoryName() {
  std::array<char, PATH_MAX> name{};
  if (getcwd(name.data(), name.size()) == nullptr) {
    return std::nullopt;
  }
  return std::string(name.data());
}

}  // namespace zarn::platform
