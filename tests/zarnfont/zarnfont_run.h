// zarnfont and bmpzarn as a user runs them in a directory, into pipes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"

namespace zarn::testing {

// options: the limits, user and streams of the run; the program and arguments are set here.
inline ProcessResult RunZarnfont(const std::filesystem::path& directory,
                                 std::vector<std::string> arguments, ProcessOptions options = {}) {
  options.program = ZARNFONT_PATH;
  options.arguments = std::move(arguments);
  return RunProgram(directory, options);
}

// Copies the sample icons into directory.
inline void CopySamples(const std::filesystem::path& directory) {
  for (const auto& entry : std::filesystem::directory_iterator(ZARN_SAMPLES_DIR)) {
    std::filesystem::copy_file(entry.path(), directory / entry.path().filename());
  }
}

// The non-empty lines of text.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::size_t stop = end == std::string::npos ? text.size() : end;
    if (stop > start) {
      lines.push_back(text.substr(start, stop - start));
    }
    start = stop + 1;
  }
  return lines;
}

}  // namespace zarn::testing
