/*
 * Runs a program on a pseudo-terminal and replays what it draws into a grid of cells that tests
 * can query. The PtyRun constructor forks a small shell that leads its own session, and this forks
 * the program as the foreground job; two pipes put their start in order. After that Pump does the
 * reading: terminal bytes go to TerminalEmulator::Feed, piped output to a string. WaitUntil calls
 * Pump in a loop, and WaitForText and WaitForExit build on it, so the emulated screen advances
 * only during such waits. Reap collects the shell, whose exit status carries the program's.
 */
#include "support/pty_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "support/child_process.h"

namespace zarn::testing {

// ---- Terminal emulation -------------------------------------------------------------------

TerminalEmulator::TerminalEmulator(int columns, int rows) : columns_(columns), rows_(rows) {
  // Cells lie row after row, columns * rows of them on both screens. Each is a string, so that a
  // UTF-8 character of several bytes still takes one cell.
  normal_.cells.assign(static_cast<std::size_t>(columns * rows), " ");
  alternateScreen_.cells = normal_.cells;
}

std::string TerminalEmulator::Row(int row) const {
  const Screen& screen = Current();
  std::string text;
  for (int column = 0; column < columns_; ++column) {
    // Rows count from 1 here but from 0 in the cells: with 80 columns, row 3 starts at cell 160.
    text += screen.cells[static_cast<std::size_t>((row - 1) * columns_ + column)];
  }
  // In a blank row nothing is found, and npos + 1 wraps to 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Rows are searched one at a time, so text that wraps onto the next row is not found.
bool TerminalEmulator::Contains(std::string_view text) const {
  for (int row = 1; row <= rows_; ++row) {
    if (Row(row).find(text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

void TerminalEmulator::LineFeed() {
  Screen& screen = Current();
  if (screen.row + 1 < rows_) {
    ++screen.row;
    return;
  }
  // On the last row the screen scrolls: the top row is dropped, a blank one is added, and the
  // cursor row stays. The cell count must come out unchanged.
  screen.cells.erase(screen.cells.begin(), screen.cells.begin() + columns_);
  screen.cells.insert(screen.cells.end(), static_cast<std::size_t>(columns_), " ");
}

void TerminalEmulator::Put(const std::string& character) {
  Screen& screen = Current();
  // Wrapping is put off until the next character, so a full last row does not scroll by itself.
  // With 80 columns the 80th character lands in column 79 and sets the flag. The 81st is counted
  // as past the edge, then goes to column 0 of the next row, or with wrapping off overwrites
  // column 79 and sets the flag again.
  if (lastColumnFilled_) {
    ++writesPastLastColumn_;
    if (autoWrap_) {
      screen.column = 0;
      LineFeed();
    }
    lastColumnFilled_ = false;
  }
  screen.cells[static_cast<std::size_t>(screen.row * columns_ + screen.column)] = character;
  if (screen.column + 1 < columns_) {
    ++screen.column;
  } else {
    lastColumnFilled_ = true;
  }
}

// Both ends are included and the range runs in reading order: with 10 columns, from (2,5) to (3,1)
// blanks cells 25 to 31. The cursor does not move.
void TerminalEmulator::Erase(int fromRow, int fromColumn, int toRow, int toColumn) {
  Screen& screen = Current();
  const int from = fromRow * columns_ + fromColumn;
  const int to = toRow * columns_ + toColumn;
  for (int at = from; at <= to; ++at) {
    screen.cells[static_cast<std::size_t>(at)] = " ";
  }
}

void TerminalEmulator::ControlSequence(std::string_view parameters, char final) {
  const bool privateMode = !parameters.empty() && parameters[0] == '?';
  if (privateMode) {
    parameters.remove_prefix(1);
  }
  std::vector<int> numbers;
  std::string current;
  // The added ';' ends the last number: "5;10" gives {5, 10} and an empty string gives {0}.
  for (const char c : std::string(parameters) + ';') {
    if (c == ';') {
      numbers.push_back(current.empty() ? 0 : std::stoi(current));
      current.clear();
    } else if (c >= '0' && c <= '9') {
      current += c;
    }
  }
  const auto number = [&](std::size_t i, int fallback) {
    // A zero counts as missing, so ESC [ H and ESC [ 0;0 H both go to the top left corner.
    return i < numbers.size() && numbers[i] != 0 ? numbers[i] : fallback;
  };
  Screen& screen = Current();
  lastColumnFilled_ = false;
  if (privateMode && (final == 'h' || final == 'l')) {
    const bool set = final == 'h';
    for (const int mode : numbers) {
      // Only a real change counts, so a repeated switch does not wipe the screen again. Entering
      // blanks the alternate screen and copies the cursor; leaving just flips the flag, which
      // brings back the normal screen's cells and cursor untouched.
      if (mode == 1049 && set != alternate_) {
        alternate_ = set;
        if (set) {
          alternateScreen_.cells.assign(normal_.cells.size(), " ");
          alternateScreen_.row = normal_.row;
          alternateScreen_.column = normal_.column;
        }
      } else if (mode == 25) {
        cursorVisible_ = set;
      } else if (mode == 7) {
        autoWrap_ = set;
      }
    }
    return;
  }
  switch (final) {
    case 'H':
    case 'f':
      // Positions arrive counted from 1 and are clamped to the screen: 999;999 at 80 by 25 ends in
      // row 24, column 79, counted from 0. The clamp keeps Put within the cells.
      screen.row = std::clamp(number(0, 1) - 1, 0, rows_ - 1);
      screen.column = std::clamp(number(1, 1) - 1, 0, columns_ - 1);
      return;
    case 'A': screen.row = std::max(screen.row - number(0, 1), 0); return;
    case 'B': screen.row = std::min(screen.row + number(0, 1), rows_ - 1); return;
    case 'C': screen.column = std::min(screen.column + number(0, 1), columns_ - 1); return;
    case 'D': screen.column = std::max(screen.column - number(0, 1), 0); return;
    case 'J':
      if (number(0, 0) == 2 || number(0, 0) == 3) {
        Erase(0, 0, rows_ - 1, columns_ - 1);
      } else if (number(0, 0) == 0) {
        Erase(screen.row, screen.column, rows_ - 1, columns_ - 1);
      }
      return;
    case 'K':
      Erase(screen.row, number(0, 0) == 0 ? screen.column : 0, screen.row, columns_ - 1);
      return;
    default: return;  // colours, window operations and the rest change nothing we look at
  }
}

void TerminalEmulator::Feed(std::string_view bytes) {
  for (const char byte : bytes) {
    // pending_ outlives the call, so a read may split a sequence anywhere: ESC [ 2 in one call and
    // J in the next still erase the screen.
    pending_ += byte;
    const auto first = static_cast<unsigned char>(pending_[0]);
    if (first == 0x1b) {
      if (pending_.size() < 2) {
        continue;
      }
      if (pending_[1] == '[') {
        const auto last = static_cast<unsigned char>(pending_.back());
        // The size test is needed because '[' itself lies between 0x40 and 0x7e and would
        // otherwise pass for the final byte.
        if (pending_.size() > 2 && last >= 0x40 && last <= 0x7e) {
          // Cuts off ESC, '[' and the final byte: of the 7 bytes in ESC [ 5;10H, the 4 from offset
          // 2 remain. The view points into pending_, which may be cleared only afterwards.
          ControlSequence(std::string_view(pending_).substr(2, pending_.size() - 3),
                          static_cast<char>(last));
          pending_.clear();
        }
        continue;
      }
      pending_.clear();  // ESC = , ESC > and other two-byte sequences
      continue;
    }
    if (first >= 0x80) {
      // The first byte gives the length: 0xE2 waits for three bytes. A stray continuation byte
      // (0x80 to 0xBF) counts as one and takes a cell of its own.
      const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
      if (pending_.size() < length) {
        continue;
      }
      Put(pending_);
      pending_.clear();
      continue;
    }
    pending_.clear();
    Screen& screen = Current();
    switch (first) {
      case '\r':
        screen.column = 0;
        lastColumnFilled_ = false;
        break;
      case '\n':
        // The column stays as it is; the return to column 0 comes from the '\r' that the terminal
        // driver normally puts before '\n' on output.
        LineFeed();
        lastColumnFilled_ = false;
        break;
      case '\b':
        screen.column = std::max(screen.column - 1, 0);
        lastColumnFilled_ = false;
        break;
      case '\a': ++bells_; break;
      default:
        if (first >= 0x20 && first < 0x7f) {
          Put(std::string(1, static_cast<char>(first)));
        }
        break;
    }
  }
}

// ---- The run ------------------------------------------------------------------------------

namespace {

// In the child only: async-signal-safe calls.
void DefaultSignals() {
  // Ignored signals and the blocked mask pass through fork and exec, so whatever the test process
  // had set would otherwise reach the program.
  for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGTTOU, SIGTTIN, SIGPIPE,
                           SIGCONT, SIGWINCH, SIGCHLD}) {
    signal(number, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

int StatusOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) {
    return WEXITSTATUS(waitStatus);
  }
  if (WIFSIGNALED(waitStatus)) {
    return 128 + WTERMSIG(waitStatus);
  }
  return -1;
}

}  // namespace

PtyRun::PtyRun(const std::filesystem::path& workingDirectory, const PtyOptions& options)
    : screen_(options.columns, options.rows) {
  signal(SIGPIPE, SIG_IGN);
  winsize size{};
  size.ws_col = static_cast<unsigned short>(options.columns);
  size.ws_row = static_cast<unsigned short>(options.rows);
  int slave = -1;
  if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("openpty failed");
  }
  // Read before the fork, so that these are the settings no child has touched yet.
  tcgetattr(slave, &settingsBefore_);

  int inputPipe[2] = {-1, -1};
  int outputPipe[2] = {-1, -1};
  // pidPipe brings the program's process ID back to the test, which is not its parent; goPipe
  // holds the program until it owns the foreground.
  int pidPipe[2] = {-1, -1};
  int goPipe[2] = {-1, -1};
  // A side that stays on the terminal gets no pipe, and its ends remain -1.
  if ((options.input == PtySide::Pipe && pipe(inputPipe) != 0) ||
      (options.output == PtySide::Pipe && pipe(outputPipe) != 0) || pipe(pidPipe) != 0 ||
      pipe(goPipe) != 0) {
    throw std::runtime_error("pipe failed");
  }
  // Everything the child needs is made before the fork.
  std::string program = options.program.empty() ? BMPZARN_PATH : options.program;
  std::vector<char*> argv{program.data()};
  for (const std::string& argument : options.arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  const std::string termVariable = "TERM=" + options.term;
  const std::string localeVariable = "LC_ALL=" + options.locale;
  // The environment is built from nothing: the program sees TERM, LC_ALL and the option's entries,
  // and none of the test's own variables.
  std::vector<char*> environment = {const_cast<char*>(termVariable.c_str()),
                                    const_cast<char*>(localeVariable.c_str())};
  for (const std::string& variable : options.environment) {
    environment.push_back(const_cast<char*>(variable.c_str()));
  }
  environment.push_back(nullptr);
  const std::string directory = workingDirectory.string();

  const pid_t child = fork();
  if (child < 0) {
    throw std::runtime_error("fork failed");
  }
  if (child == 0) {
    // A small shell: a session of its own on the terminal, the program in a foreground job of
    // its own (so that job-control stops work), its status passed on as this process's.
    DefaultSignals();
    // TIOCSCTTY needs a session leader without a controlling terminal, which is what setsid makes
    // of this process.
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    const pid_t program_pid = fork();
    if (program_pid == 0) {
      // Both the program and the shell make this call, so the group exists whichever of them runs
      // first.
      setpgid(0, 0);
      char go = 0;  // wait until the job is in the foreground
      if (read(goPipe[0], &go, 1) != 1) {
        _exit(kChildCannotSetUp);
      }
      dup2(options.input == PtySide::Pipe ? inputPipe[0] : slave, 0);
      dup2(options.output == PtySide::Pipe ? outputPipe[1] : slave, 1);
      dup2(slave, 2);
      const pid_t self = getpid();
      // Sent after the go byte, so the job is in the foreground by the time the constructor
      // returns, and before the loop below closes the pipe.
      if (write(pidPipe[1], &self, sizeof self) != sizeof self) {
        _exit(kChildCannotSetUp);
      }
      // These pipes are not close-on-exec. If the program kept the write end of its own input, it
      // would never see that input end.
      for (int descriptor = 3; descriptor < 256; ++descriptor) {
        close(descriptor);
      }
      if (write(2, options.shownBefore.data(), options.shownBefore.size()) < 0 ||
          chdir(directory.c_str()) != 0) {
        _exit(kChildCannotSetUp);
      }
      for (const auto& [resource, value] : options.limits) {
        const rlimit limit{value, value};
        if (setrlimit(resource, &limit) != 0) {
          _exit(kChildCannotSetUp);
        }
      }
      execve(argv[0], argv.data(), environment.data());
      _exit(kChildCannotExec);
    }
    // The shell's copies would also hold the pipes open: the program would miss the end of its
    // input. goPipe[1] stays, as it is still to be written.
    for (const int descriptor : {inputPipe[0], inputPipe[1], outputPipe[0], outputPipe[1],
                                 pidPipe[0], pidPipe[1], goPipe[0]}) {
      if (descriptor >= 0) {
        close(descriptor);
      }
    }
    // A background job that calls tcsetpgrp is stopped by SIGTTOU unless it ignores it. Set after
    // the fork, so the program keeps the default action.
    signal(SIGTTOU, SIG_IGN);
    setpgid(program_pid, program_pid);
    tcsetpgrp(slave, program_pid);
    if (write(goPipe[1], "g", 1) != 1) {
      _exit(kChildCannotSetUp);
    }
    int status = 0;
    // Without WUNTRACED this returns when the program ends, not when it is merely stopped.
    while (waitpid(program_pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A signal becomes a plain exit code: a program ended by SIGTERM (15) makes the shell exit
    // with 143, which Reap then reads as a normal exit.
    _exit(WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status));
  }
  close(slave);
  close(goPipe[0]);
  close(goPipe[1]);
  // With the test's write end closed, the read below returns 0 instead of blocking if the program
  // ends before sending its ID.
  close(pidPipe[1]);
  pid_t programPid = -1;
  if (read(pidPipe[0], &programPid, sizeof programPid) != sizeof programPid) {
    throw std::runtime_error("the program did not start");
  }
  close(pidPipe[0]);
  shellPid_ = child;
  child_ = programPid;
  if (options.input == PtySide::Pipe) {
    close(inputPipe[0]);
    // A program that ended before reading its input has closed the pipe: EPIPE is no failure
    // (and no SIGPIPE for the test).
    signal(SIGPIPE, SIG_IGN);
    if (!options.inputBytes.empty() &&
        write(inputPipe[1], options.inputBytes.data(), options.inputBytes.size()) < 0 &&
        errno != EPIPE) {
      throw std::runtime_error("input write failed");
    }
    close(inputPipe[1]);
  }
  if (options.output == PtySide::Pipe) {
    close(outputPipe[1]);
    outputPipe_ = outputPipe[0];
  }
}

PtyRun::~PtyRun() {
  if (!exited_) {
    // The program is killed, not the shell: the shell then collects it and exits, and that exit is
    // what waitpid waits for.
    kill(child_, SIGKILL);
    kill(child_, SIGCONT);
    waitpid(shellPid_, nullptr, 0);
  }
  CloseIfOpen(master_);
  CloseIfOpen(outputPipe_);
}

void PtyRun::Pump(std::chrono::milliseconds timeout) {
  pollfd watched[2];
  nfds_t count = 0;
  if (master_ >= 0) {
    watched[count++] = pollfd{master_, POLLIN, 0};
  }
  if (outputPipe_ >= 0) {
    watched[count++] = pollfd{outputPipe_, POLLIN, 0};
  }
  // One poll and at most one read per descriptor; a timeout or an interrupted poll simply returns,
  // and the callers loop.
  if (count == 0 || poll(watched, count, static_cast<int>(timeout.count())) <= 0) {
    return;
  }
  char buffer[4096];
  for (nfds_t i = 0; i < count; ++i) {
    if (watched[i].revents == 0) {
      continue;
    }
    const ssize_t got = read(watched[i].fd, buffer, sizeof buffer);
    if (watched[i].fd == master_) {
      if (got > 0) {
        terminalBytes_.append(buffer, static_cast<std::size_t>(got));
        screen_.Feed(std::string_view(buffer, static_cast<std::size_t>(got)));
      }
    } else if (got > 0) {
      pipedOutput_.append(buffer, static_cast<std::size_t>(got));
    } else {
      // At its end the pipe is closed so that it is not polled again; WaitForExit loops until this
      // has happened.
      CloseIfOpen(outputPipe_);
    }
  }
}

bool PtyRun::Reap(int flags) {
  // A process can be reaped only once, so later calls answer from the stored result.
  if (exited_) {
    return true;
  }
  int status = 0;
  const pid_t got = waitpid(shellPid_, &status, flags);
  if (got == shellPid_ && (WIFEXITED(status) || WIFSIGNALED(status))) {
    exited_ = true;
    exitStatus_ = StatusOf(status);
  }
  return exited_;
}

bool PtyRun::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // zero timeout.
    if (done()) {
      return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      return false;
    }
    // Short slices let conditions that no output announces, such as the exit checked by Reap, be
    // tested again at least about every 20 ms.
    Pump(std::min(left, std::chrono::milliseconds(20)));
  }
}

bool PtyRun::WaitForText(std::string_view text, std::chrono::milliseconds timeout) {
  return WaitUntil([&] { return screen_.Contains(text); }, timeout);
}

bool PtyRun::WaitForExit(std::chrono::milliseconds timeout) {
  const bool ended = WaitUntil([&] { return Reap(WNOHANG); }, timeout);
  if (ended) {
    // What the program wrote last is still in the terminal's buffer.
    Pump(std::chrono::milliseconds(0));
    while (master_ >= 0) {
      pollfd watched{master_, POLLIN, 0};
      // Stops when no bytes are left: after the last holder of the other side has gone, only a
      // hang-up is reported, without POLLIN.
      if (poll(&watched, 1, 0) <= 0 || (watched.revents & POLLIN) == 0) {
        break;
      }
      Pump(std::chrono::milliseconds(0));
    }
    // Runs until the pipe's end, which comes once every process holding its write end has closed
    // it.
    while (outputPipe_ >= 0) {
      Pump(std::chrono::milliseconds(100));
    }
  }
  return ended;
}

void PtyRun::Send(std::string_view bytes) {
  // The bytes arrive like typed keys, through the terminal driver: "\x03" becomes SIGINT for the
  // foreground job if the settings allow it.
  if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("write to the terminal failed");
  }
}

void PtyRun::Signal(int number) {
  // Reaches the program alone, whereas a key such as Ctrl-C signals its whole process group.
  kill(child_, number);
}

void PtyRun::Resize(int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ioctl(master_, TIOCSWINSZ, &size);
}

termios PtyRun::SettingsNow() const {
  termios now{};
  // Asked through the master, because the constructor has closed the test's slave descriptor.
  tcgetattr(master_, &now);
  return now;
}

bool SameTerminalSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace zarn::testing
