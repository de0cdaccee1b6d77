// POSIX: whether two stat results are the one file.
#pragma once

#include <sys/stat.h>

namespace zarn::platform {

inline bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace zarn::platform
