// Runs the real bmpzarn binary as a child process, the way a user's shell would with pipes.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace zarn::testing {

enum class StandardInput {
  Bytes,       // a pipe holding the given bytes, then its end
  Descriptor,  // the given open descriptor (its file offset is shared with the child)
  Closed,      // no descriptor 0 at all
};

struct ProcessOptions {
  std::string program;                 // empty: bmpzarn
  std::vector<std::string> arguments;  // after the program name
  StandardInput input = StandardInput::Bytes;
  std::string inputBytes;
  int inputDescriptor = -1;
  bool outputReaderGone = false;  // the read end of standard output is closed from the start
  bool outputClosed = false;      // no descriptor 1 at all
  std::chrono::milliseconds timeout{20000};
};

struct ProcessResult {
  std::string standardOutput;
  std::string standardError;
  int exitStatus = -1;  // the child's exit status, or 128 + the signal that ended it
  bool timedOut = false;
};

ProcessResult RunBmpzarn(const std::filesystem::path& workingDirectory,
                         const ProcessOptions& options = {});

}  // namespace zarn::testing
