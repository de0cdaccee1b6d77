// Small helpers for the file layer's tests: catching the raised error number, writing and
// reading real files, and running a body in a forked child (as another user, or in a mount
// namespace of its own).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "errors/error.h"
#include "support/child_process.h"
#include "support/raised_by.h"

namespace zarn::testing {

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline constexpr uid_t kNobody = 65534;

// In a child: gives up root for user and group nobody; false when that is impossible.
inline bool BecomeNobody() {
  return getuid() == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
}

}  // namespace zarn::testing
