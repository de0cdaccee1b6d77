// Where a command's output files go: a name inside the directory the user gave.
#pragma once

#include <string>

namespace zarn::zarnfont {

// name inside directory; name alone for "" and ".".
inline std::string Inside(const std::string& directory, const std::string& name) {
  if (directory.empty() || directory == ".") {
    return name;
  }
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

}  // namespace zarn::zarnfont
