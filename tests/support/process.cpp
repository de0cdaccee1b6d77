#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace zarn::testing {

namespace {

struct Pipe {
  int read = -1;
  int write = -1;
};

Pipe MakePipe() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe2 failed");
  }
  return {ends[0], ends[1]};
}

void CloseIfOpen(int& descriptor) {
  if (descriptor >= 0) {
    close(descriptor);
    descriptor = -1;
  }
}

[[noreturn]] void ExecChild(const std::filesystem::path& workingDirectory,
                            const ProcessOptions& options, char* const* argv, const Pipe& input,
                            const Pipe& output, const Pipe& error) {
  // Only async-signal-safe calls from here on.
  switch (options.input) {
    case StandardInput::Bytes:
      dup2(input.read, 0);
      break;
    case StandardInput::Descriptor:
      dup2(options.inputDescriptor, 0);
      break;
    case StandardInput::Closed:
      close(0);
      break;
  }
  dup2(output.write, 1);
  dup2(error.write, 2);
  if (options.outputClosed) {
    close(1);
  }
  if (chdir(workingDirectory.c_str()) != 0) {
    _exit(126);
  }
  signal(SIGPIPE, SIG_DFL);  // the test process ignores it; the child starts as from a shell
  execv(argv[0], argv);
  _exit(127);
}

}  // namespace

ProcessResult RunBmpzarn(const std::filesystem::path& workingDirectory,
                         const ProcessOptions& options) {
  // A child that ends before reading all its input must not end the test with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  // argv is built before the fork: the child must not allocate.
  std::string program = options.program.empty() ? BMPZARN_PATH : options.program;
  std::vector<char*> argv{program.data()};
  for (const std::string& argument : options.arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);

  Pipe input = MakePipe();
  Pipe output = MakePipe();
  Pipe error = MakePipe();
  const pid_t child = fork();
  if (child < 0) {
    throw std::runtime_error("fork failed");
  }
  if (child == 0) {
    ExecChild(workingDirectory, options, argv.data(), input, output, error);
  }
  CloseIfOpen(input.read);
  CloseIfOpen(output.write);
  CloseIfOpen(error.write);
  if (options.outputReaderGone) {
    CloseIfOpen(output.read);
  }
  if (options.input != StandardInput::Bytes || options.inputBytes.empty()) {
    CloseIfOpen(input.write);
  } else {
    fcntl(input.write, F_SETFL, O_NONBLOCK);
  }

  ProcessResult result;
  std::size_t inputSent = 0;
  const auto deadline = std::chrono::steady_clock::now() + options.timeout;
  while (output.read >= 0 || error.read >= 0) {
    pollfd watched[3];
    nfds_t count = 0;
    const auto watch = [&](int descriptor, short events) {
      if (descriptor >= 0) {
        watched[count++] = pollfd{descriptor, events, 0};
      }
    };
    watch(output.read, POLLIN);
    watch(error.read, POLLIN);
    watch(input.write, POLLOUT);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timedOut = true;
      kill(child, SIGKILL);
      break;
    }
    if (poll(watched, count, static_cast<int>(left.count())) < 0) {
      if (errno == EINTR) {
        continue;
      }
      throw std::runtime_error("poll failed");
    }
    for (nfds_t k = 0; k < count; ++k) {
      if (watched[k].revents == 0) {
        continue;
      }
      const int descriptor = watched[k].fd;
      if (descriptor == input.write) {
        const ssize_t sent = write(input.write, options.inputBytes.data() + inputSent,
                                   options.inputBytes.size() - inputSent);
        if (sent > 0) {
          inputSent += static_cast<std::size_t>(sent);
        }
        if (sent < 0 || inputSent == options.inputBytes.size()) {
          CloseIfOpen(input.write);
        }
        continue;
      }
      char buffer[4096];
      const ssize_t got = read(descriptor, buffer, sizeof buffer);
      if (got > 0) {
        (descriptor == output.read ? result.standardOutput : result.standardError)
            .append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        CloseIfOpen(descriptor == output.read ? output.read : error.read);
      }
    }
  }
  CloseIfOpen(input.write);
  CloseIfOpen(output.read);
  CloseIfOpen(error.read);

  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) {
    result.exitStatus = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.exitStatus = 128 + WTERMSIG(status);
  }
  return result;
}

}  // namespace zarn::testing
