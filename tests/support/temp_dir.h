// A real directory for one test, removed with everything in it afterwards, and whole files
// written into it and read back.
#pragma once

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Makes dir the working directory for its lifetime.
class ScopedWorkingDirectory {
 public:
  explicit ScopedWorkingDirectory(const std::filesystem::path& dir);
  ~ScopedWorkingDirectory();
  ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
  ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

// Writes exactly these bytes to path, replacing what was there; throws when it cannot.
void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
void WriteText(const std::filesystem::path& path, std::string_view text);

// Text as the file's bytes: WriteFile(path, "BM"). A template, so that WriteFile(path, {}) and
// WriteFile(path, {'a', 'b'}) still mean bytes.
template <typename Text>
requires std::convertible_to<const Text&, std::string_view>
void WriteFile(const std::filesystem::path& path, const Text& text) {
  WriteText(path, text);
}

// Every byte of the file; throws when it cannot be read.
std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path);

// The names in dir, so that a test can say nothing else was left there.
std::set<std::string> EntriesOf(const std::filesystem::path& dir);

// count distinct bytes, so that a shifted, cut or reordered copy shows.
std::vector<std::uint8_t> PatternBytes(std::size_t count, std::uint8_t seed);

}  // namespace zarn::testing
