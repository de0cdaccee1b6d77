// The real bmpzarn binary as a child whose conditions a fault test sets up for real: resource
// limits and a user set in the child before exec, standard input held open by the test, so
// that it can change the child's limits while the child waits for a key.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ZARN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZARN_ADDRESS_SANITIZER 1
#endif
#endif

namespace zarn::testing {

// Whether the program under test carries the address sanitizer, whose runtime needs memory,
// stack and descriptors of its own that the tightest limits leave it no room for.
#ifdef ZARN_ADDRESS_SANITIZER
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif

struct ChildSetup {
  std::string program = BMPZARN_PATH;
  std::optional<rlim_t> fileSizeLimitBytes;    // RLIMIT_FSIZE; SIGXFSZ keeps its default action
  std::optional<uid_t> userId;                 // with groupId: run as this user
  std::vector<std::pair<int, rlim_t>> limits;  // resource and bytes, soft and hard alike
  bool standardErrorClosed = false;            // descriptor 2 free for the program to take
  gid_t groupId = 0;
  // A sanitizer build checks for leaks at exit, which needs descriptors of its own: off for a
  // child that is meant to have none left.
  bool withoutLeakCheck = false;
};

// Exit statuses of a child that never got to run the program.
inline constexpr int kChildCannotEnterDirectory = 124;
inline constexpr int kChildCannotSetUp = 126;
inline constexpr int kChildCannotExec = 127;

class FaultChild {
 public:
  FaultChild(const std::filesystem::path& workingDirectory, const ChildSetup& setup) {
    int input[2], output[2], errors[2];
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0 ||
        pipe2(errors, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "pipe: " << std::strerror(errno);
      return;
    }
    const std::string directory = workingDirectory.string();
    std::string program = setup.program;
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      if (!setup.withoutLeakCheck || std::strncmp(*entry, "ASAN_OPTIONS=", 13) != 0) {
        environment.emplace_back(*entry);
      }
    }
    if (setup.withoutLeakCheck) {
      const char* asan = std::getenv("ASAN_OPTIONS");
      environment.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") +
                            (asan && *asan ? ":" : "") + "detect_leaks=0");
    }
    std::vector<char*> envp;
    for (std::string& entry : environment) {
      envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      // Only async-signal-safe calls from here to exec.
      dup2(input[0], 0);
      dup2(output[1], 1);
      dup2(errors[1], 2);
      if (setup.standardErrorClosed) {
        close(2);
      }
      signal(SIGXFSZ, SIG_DFL);
      signal(SIGPIPE, SIG_DFL);
      if (chdir(directory.c_str()) != 0) {
        _exit(kChildCannotEnterDirectory);
      }
      if (setup.fileSizeLimitBytes) {
        const rlimit limit{*setup.fileSizeLimitBytes, *setup.fileSizeLimitBytes};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
          _exit(kChildCannotSetUp);
        }
      }
      for (const auto& [resource, bytes] : setup.limits) {
        const rlimit limit{bytes, bytes};
        if (setrlimit(resource, &limit) != 0) {
          _exit(kChildCannotSetUp);
        }
      }
      if (setup.userId) {
        if (setgroups(0, nullptr) != 0 || setgid(setup.groupId) != 0 ||
            setuid(*setup.userId) != 0) {
          _exit(kChildCannotSetUp);
        }
      }
      char* const argv[] = {program.data(), nullptr};
      execve(program.c_str(), argv, envp.data());
      _exit(kChildCannotExec);
    }
    close(input[0]);
    close(output[1]);
    close(errors[1]);
    input_ = input[1];
    output_ = output[0];
    errors_ = errors[0];
    if (pid_ < 0) {
      ADD_FAILURE() << "fork: " << std::strerror(errno);
    }
  }

  ~FaultChild() {
    if (pid_ > 0 && !finished_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    for (const int fd : {input_, output_, errors_}) {
      if (fd >= 0) {
        close(fd);
      }
    }
  }

  FaultChild(const FaultChild&) = delete;
  FaultChild& operator=(const FaultChild&) = delete;

  pid_t pid() const { return pid_; }
  const std::string& output() const { return output_text_; }
  const std::string& errors() const { return errors_text_; }

  // Reads standard output until it holds text; false on timeout or when the child ended first.
  bool WaitForOutput(std::string_view text, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (output_text_.find(text) == std::string::npos) {
      if (!ReadSome(deadline)) {
        return output_text_.find(text) != std::string::npos;
      }
    }
    return true;
  }

  void WriteInput(std::string_view bytes) {
    if (write(input_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      ADD_FAILURE() << "write to the child's input: " << std::strerror(errno);
    }
  }

  // Ends the input, reads the rest and waits. Returns the exit status, 128 + the signal that
  // ended the child, or -1 when it had to be killed after the timeout.
  int Finish(std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    if (input_ >= 0) {
      close(input_);
      input_ = -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (ReadSome(deadline)) {
    }
    int status = 0;
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      finished_ = true;
      return -1;
    }
    waitpid(pid_, &status, 0);
    finished_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  // One poll over both pipes; false once both have ended or the deadline passed.
  bool ReadSome(std::chrono::steady_clock::time_point deadline) {
    pollfd fds[2] = {{output_, POLLIN, 0}, {errors_, POLLIN, 0}};
    if (output_ < 0 && errors_ < 0) {
      return false;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      return false;
    }
    const int ready = poll(fds, 2, static_cast<int>(left.count()));
    if (ready <= 0) {
      return ready < 0 && errno == EINTR;
    }
    char buffer[4096];
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) {
        continue;
      }
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        (i == 0 ? output_text_ : errors_text_).append(buffer, static_cast<std::size_t>(got));
      } else {
        close(fds[i].fd);
        (i == 0 ? output_ : errors_) = -1;
      }
    }
    return true;
  }

  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  int errors_ = -1;
  bool finished_ = false;
  std::string output_text_;
  std::string errors_text_;
};

// The report line as it reaches a pipe: CR LF, the text and the place, CR LF.
inline bool HasReportLine(const std::string& output, const std::string& text) {
  const std::regex line("\r\n" + text +
                        " in module BMP-ZARN at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
  return std::regex_search(output, line);
}

// Names in dir that look like a save's temporary file (".<name>.<suffix>").
inline std::vector<std::string> TemporaryFilesIn(const std::filesystem::path& dir) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".Zarn", 0) == 0) {
      found.push_back(name);
    }
  }
  return found;
}

}  // namespace zarn::testing
