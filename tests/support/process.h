// Runs a real program (bmpzarn unless the options name another, such as zarnfont) as a child
// process, the way a user's shell would with pipes, under the conditions a test sets up for
// real: resource limits and a user set in the child before exec, standard input held open by the
// test while the child runs (so that it can change the child's limits while the child waits for
// a key).
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/child_process.h"

namespace zarn::testing {

enum class StandardInput {
  Bytes,       // a pipe: the given bytes and what WriteInput adds, then its end at Finish
  Descriptor,  // the given open descriptor (its file offset is shared with the child)
  Closed,      // no descriptor 0 at all
};

struct ProcessOptions {
  std::string program = BMPZARN_PATH;
  std::vector<std::string> arguments;  // after the program name
  StandardInput input = StandardInput::Bytes;
  std::string inputBytes;
  int inputDescriptor = -1;
  bool outputReaderGone = false;  // the read end of standard output is closed from the start
  bool outputClosed = false;      // no descriptor 1 at all
  // Standard output to this open descriptor (a file, /dev/full) instead of the pipe, which then
  // reads nothing.
  int outputDescriptor = -1;
  std::optional<rlim_t> fileSizeLimitBytes;  // RLIMIT_FSIZE; SIGXFSZ keeps its default action
  std::optional<uid_t> userId;               // with groupId: run as this user
  gid_t groupId = 0;
  std::vector<std::pair<int, rlim_t>> limits;  // resource and bytes, soft and hard alike
  bool standardErrorClosed = false;            // descriptor 2 free for the program to take
  std::string standardErrorPath;               // descriptor 2 opened for writing on this file
  // A sanitizer build checks for leaks at exit, which needs descriptors of its own: off for a
  // child that is meant to have none left.
  bool withoutLeakCheck = false;
  // A command (absolute path first) that runs the program as its last argument, such as strace
  // with fault injection. The program keeps the child's process ID where the command execs it.
  std::vector<std::string> wrapper;
  std::chrono::milliseconds timeout{20000};  // from the start to the end of Finish
};

// One running child. Its exit status, after Finish, is the program's own, 128 + the signal that
// ended it, or one of the kChild... statuses when it never got to run the program.
class ProgramChild {
 public:
  ProgramChild(const std::filesystem::path& workingDirectory, const ProcessOptions& options = {});
  ~ProgramChild();
  ProgramChild(const ProgramChild&) = delete;
  ProgramChild& operator=(const ProgramChild&) = delete;

  pid_t pid() const { return pid_; }
  const std::string& output() const { return output_; }
  const std::string& errors() const { return errors_; }
  bool timedOut() const { return timedOut_; }

  // Reads until standard output holds text; false on timeout or when the child ended first.
  bool WaitForOutput(std::string_view text, std::chrono::milliseconds timeout);

  void WriteInput(std::string_view bytes);

  // Sends what is left of the input, ends it, reads the rest and waits. A child still running
  // at the timeout is killed. Returns the exit status.
  int Finish();

 private:
  // One poll over the pipes; false once both output pipes have ended or the deadline passed.
  bool Exchange(std::chrono::steady_clock::time_point deadline);

  pid_t pid_ = -1;
  int input_ = -1;
  int output_pipe_ = -1;
  int errors_pipe_ = -1;
  std::string pendingInput_;
  std::string output_;
  std::string errors_;
  std::chrono::steady_clock::time_point deadline_;
  bool timedOut_ = false;
  int exitStatus_ = -1;
};

struct ProcessResult {
  std::string standardOutput;
  std::string standardError;
  int exitStatus = -1;  // the child's exit status, or 128 + the signal that ended it
  bool timedOut = false;
};

// Starts the child, feeds it options.inputBytes and waits for its end.
ProcessResult RunProgram(const std::filesystem::path& workingDirectory,
                         const ProcessOptions& options = {});

}  // namespace zarn::testing
