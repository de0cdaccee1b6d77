/*
 * Starts a program as a child with pipes on its standard descriptors and trades bytes with it from
 * a single thread. The constructor builds argv, the environment and the pipes, then forks;
 * ExecChild sets up the conditions in the child and execs. Afterwards Exchange does the reading
 * and writing: WriteInput only queues bytes, while WaitForOutput and Finish call Exchange in a
 * loop. Finish also ends the input and reaps the child, and a non-negative exitStatus_ from then
 * on tells the destructor that there is nothing left to kill.
 */
#include "support/process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace zarn::testing {

namespace {

struct Pipe {
  int read = -1;
  int write = -1;
};

Pipe MakePipe() {
  int ends[2];
  // With O_CLOEXEC the originals vanish at exec while the copies dup2 puts on 0 to 2 stay.
  // Otherwise the child would hold the write end of its own input and never see that input end.
  if (pipe2(ends, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe2 failed");
  }
  return {ends[0], ends[1]};
}

// The test's own environment, without the sanitizer's leak check when the options ask so.
std::vector<std::string> EnvironmentFor(const ProcessOptions& options) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // 13 is the length of "ASAN_OPTIONS=". The inherited entry is skipped because an extended one
    // is added below, and the name must not occur twice.
    if (!options.withoutLeakCheck || std::strncmp(*entry, "ASAN_OPTIONS=", 13) != 0) {
      environment.emplace_back(*entry);
    }
  }
  if (options.withoutLeakCheck) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    // An inherited value "a=1" becomes "ASAN_OPTIONS=a=1:detect_leaks=0"; with none set the entry
    // is just "ASAN_OPTIONS=detect_leaks=0".
    environment.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") +
                          (asan && *asan ? ":" : "") + "detect_leaks=0");
  }
  return environment;
}

[[noreturn]] void ExecChild(const char* directory, const ProcessOptions& options, char* const* argv,
                            char* const* envp, const Pipe& input, const Pipe& output,
                            const Pipe& error) {
  // Only async-signal-safe calls from here on.
  switch (options.input) {
    case StandardInput::Bytes: dup2(input.read, 0); break;
    case StandardInput::Descriptor: dup2(options.inputDescriptor, 0); break;
    case StandardInput::Closed: close(0); break;
  }
  dup2(options.outputDescriptor >= 0 ? options.outputDescriptor : output.write, 1);
  dup2(error.write, 2);
  if (options.outputClosed) {
    close(1);
  }
  if (options.standardErrorClosed) {
    close(2);
  }
  if (!options.standardErrorPath.empty()) {
    // There is no O_CREAT, so the file must already exist. This runs before chdir, so a relative
    // path counts from the test's directory, not from the child's.
    const int file = open(options.standardErrorPath.c_str(), O_WRONLY);
    if (file < 0 || dup2(file, 2) < 0) {
      _exit(kChildCannotSetUp);
    }
    close(file);
  }
  // The test process ignores these, or was started with them ignored (nohup, a CI job in the
  // background); the child starts as from an interactive shell.
  for (const int number : {SIGPIPE, SIGXFSZ, SIGINT, SIGQUIT}) {
    // An ignored signal stays ignored across exec, so the default has to be restored here.
    signal(number, SIG_DFL);
  }
  if (chdir(directory) != 0) {
    _exit(kChildCannotEnterDirectory);
  }
  if (options.fileSizeLimitBytes) {
    const rlimit limit{*options.fileSizeLimitBytes, *options.fileSizeLimitBytes};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
      _exit(kChildCannotSetUp);
    }
  }
  // Limits come before the change of user, since raising a hard limit needs a privilege that
  // setuid may give up.
  for (const auto& [resource, bytes] : options.limits) {
    const rlimit limit{bytes, bytes};
    if (setrlimit(resource, &limit) != 0) {
      _exit(kChildCannotSetUp);
    }
  }
  if (options.userId) {
    // The order matters: once setuid has dropped root, setgroups and setgid would no longer be
    // permitted.
    if (setgroups(0, nullptr) != 0 || setgid(options.groupId) != 0 ||
        setuid(*options.userId) != 0) {
      _exit(kChildCannotSetUp);
    }
  }
  execve(argv[0], argv, envp);
  _exit(kChildCannotExec);
}

}  // namespace

ProgramChild::ProgramChild(const std::filesystem::path& workingDirectory,
                           const ProcessOptions& options)
    : deadline_(std::chrono::steady_clock::now() + options.timeout) {
  // A child that ends before reading all its input must not end the test with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  // Everything the child needs is made before the fork: the child must not allocate.
  std::vector<std::string> arguments = options.wrapper;
  // A wrapper {"/bin/w", "-x"} with program "/p" and argument "1" gives "/bin/w -x /p 1". execve
  // does not search PATH, so the first entry must be a path.
  arguments.push_back(options.program);
  arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : arguments) {
    // argv points into these strings, so arguments must not grow or change from here until the
    // fork.
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  std::vector<std::string> environment = EnvironmentFor(options);
  std::vector<char*> envp;
  for (std::string& entry : environment) {
    envp.push_back(entry.data());
  }
  envp.push_back(nullptr);
  const std::string directory = workingDirectory.string();

  Pipe input = MakePipe();
  Pipe output = MakePipe();
  Pipe error = MakePipe();
  if (options.outputReaderGone) {
    // Before the fork, so that no write of the child's can land in the pipe while a reader
    // still exists.
    CloseIfOpen(output.read);
  }
  pid_ = fork();
  if (pid_ == 0) {
    ExecChild(directory.c_str(), options, argv.data(), envp.data(), input, output, error);
  }
  CloseIfOpen(input.read);
  // While the parent held a write end itself, reading the child's output would never reach its
  // end.
  CloseIfOpen(output.write);
  CloseIfOpen(error.write);
  input_ = input.write;
  output_pipe_ = output.read;
  errors_pipe_ = error.read;
  if (pid_ < 0) {
    // A constructor that throws gets no destructor call, so the remaining ends are closed here.
    CloseIfOpen(input_);
    CloseIfOpen(output_pipe_);
    CloseIfOpen(errors_pipe_);
    throw std::runtime_error("fork failed");
  }
  if (options.input == StandardInput::Bytes) {
    pendingInput_ = options.inputBytes;
    // A blocking write of more than the pipe can take could hang both sides, with the child
    // waiting in turn for its full output pipe to be read.
    fcntl(input_, F_SETFL, O_NONBLOCK);
  } else {
    CloseIfOpen(input_);
  }
}

ProgramChild::~ProgramChild() {
  // Once Finish has reaped the child, its process ID may belong to another process and must not be
  // signalled.
  if (pid_ > 0 && exitStatus_ < 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  CloseIfOpen(input_);
  CloseIfOpen(output_pipe_);
  CloseIfOpen(errors_pipe_);
}

bool ProgramChild::WaitForOutput(std::string_view text, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The search covers everything read since the start, so text that arrived earlier is found at
  // once.
  while (output_.find(text) == std::string::npos) {
    if (!Exchange(deadline)) {
      return output_.find(text) != std::string::npos;
    }
  }
  return true;
}

void ProgramChild::WriteInput(std::string_view bytes) {
  pendingInput_.append(bytes);
}

bool ProgramChild::Exchange(std::chrono::steady_clock::time_point deadline) {
  if (output_pipe_ < 0 && errors_pipe_ < 0) {
    return false;
  }
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) {
    return false;
  }
  pollfd watched[3];
  nfds_t count = 0;
  const auto watch = [&](int descriptor, short events) {
    if (descriptor >= 0) {
      watched[count++] = pollfd{descriptor, events, 0};
    }
  };
  watch(output_pipe_, POLLIN);
  watch(errors_pipe_, POLLIN);
  // An idle pipe is nearly always writable: watching it with nothing to send would make poll
  // return at once, over and over.
  if (!pendingInput_.empty()) {
    watch(input_, POLLOUT);
  }
  // On a timeout poll returns 0 and no entry has revents set; the call still returns true, and the
  // next one finds the deadline passed.
  if (poll(watched, count, static_cast<int>(left.count())) < 0) {
    return errno == EINTR;
  }
  for (nfds_t k = 0; k < count; ++k) {
    // Any event counts, not just the requested ones: a hang-up may come without POLLIN, and only
    // the read below then discovers the end.
    if (watched[k].revents == 0) {
      continue;
    }
    const int descriptor = watched[k].fd;
    if (descriptor == input_) {
      const ssize_t sent = write(input_, pendingInput_.data(), pendingInput_.size());
      if (sent > 0) {
        pendingInput_.erase(0, static_cast<std::size_t>(sent));
      } else if (errno != EAGAIN && errno != EINTR) {
        pendingInput_.clear();  // the child has closed its input
      }
      continue;
    }
    char buffer[4096];
    const ssize_t got = read(descriptor, buffer, sizeof buffer);
    if (got > 0) {
      (descriptor == output_pipe_ ? output_ : errors_)
          .append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      CloseIfOpen(descriptor == output_pipe_ ? output_pipe_ : errors_pipe_);
    }
  }
  return true;
}

int ProgramChild::Finish() {
  if (exitStatus_ >= 0) {
    return exitStatus_;
  }
  do {
    // The input is closed only when the queue is empty, so the child reads all of it before its
    // end.
    if (pendingInput_.empty()) {
      CloseIfOpen(input_);
    }
  } while (Exchange(deadline_));
  // A pipe still open means Exchange gave up before both streams ended. A descendant that keeps
  // one open after the child's end therefore counts as a timeout too.
  if (output_pipe_ >= 0 || errors_pipe_ >= 0) {
    timedOut_ = true;
    kill(pid_, SIGKILL);
  }
  CloseIfOpen(input_);
  CloseIfOpen(output_pipe_);
  CloseIfOpen(errors_pipe_);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by SIGKILL (9) gives 137.
  exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return exitStatus_;
}

ProcessResult RunProgram(const std::filesystem::path& workingDirectory,
                         const ProcessOptions& options) {
  ProgramChild child(workingDirectory, options);
  ProcessResult result;
  // Finish has to come first: the output, the errors and the timeout flag are complete only after
  // it.
  result.exitStatus = child.Finish();
  result.standardOutput = child.output();
  result.standardError = child.errors();
  result.timedOut = child.timedOut();
  return result;
}

}  // namespace zarn::testing
