// Runs the real bmpzarn binary on a real pseudo-terminal, the way a user's shell would, and
// reads what it draws into a small terminal emulation (enough of VT100 / xterm for what the
// program emits: cursor addressing, the alternate screen, erasing, UTF-8).
#pragma once

#include <sys/resource.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarn::testing {

// What the program shows that the terminal tests wait for: the prompt for a key, and the refusal
// of a picture that is not two-colour.
inline constexpr std::string_view kPrompt = "Hit any key to return to system";
inline constexpr std::string_view kNotTwoColour = "I can only process 2 color (B/W) images.";

class TerminalEmulator {
 public:
  TerminalEmulator(int columns, int rows);
  void Feed(std::string_view bytes);

  // The row (1-based) of the screen now shown, without trailing blanks.
  std::string Row(int row) const;
  bool Contains(std::string_view text) const;
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  bool alternateScreen() const { return alternate_; }
  bool cursorVisible() const { return cursorVisible_; }
  bool autoWrap() const { return autoWrap_; }
  int bells() const { return bells_; }
  // Characters written when the previous one had already filled the last column.
  int writesPastLastColumn() const { return writesPastLastColumn_; }

 private:
  struct Screen {
    std::vector<std::string> cells;
    int row = 0;
    int column = 0;
  };
  Screen& Current() { return alternate_ ? alternateScreen_ : normal_; }
  const Screen& Current() const { return alternate_ ? alternateScreen_ : normal_; }
  void Put(const std::string& character);
  void LineFeed();
  void Erase(int fromRow, int fromColumn, int toRow, int toColumn);
  void ControlSequence(std::string_view parameters, char final);

  int columns_;
  int rows_;
  Screen normal_;
  Screen alternateScreen_;
  bool alternate_ = false;
  bool cursorVisible_ = true;
  bool autoWrap_ = true;
  bool lastColumnFilled_ = false;
  int bells_ = 0;
  int writesPastLastColumn_ = 0;
  std::string pending_;  // an unfinished escape sequence or UTF-8 character
};

enum class PtySide { Terminal, Pipe };

struct PtyOptions {
  std::string program;  // empty: bmpzarn
  std::vector<std::string> arguments;
  int columns = 80;
  int rows = 25;
  std::string locale = "C.UTF-8";
  std::string term = "xterm";
  std::vector<std::string> environment;  // more "NAME=value" entries
  PtySide input = PtySide::Terminal;
  std::string inputBytes;  // for a pipe input: its bytes, then its end
  PtySide output = PtySide::Terminal;
  // Written to the terminal by the child just before the program starts.
  std::string shownBefore = "BEFORE THE RUN\n";
  // Resource limits (resource, soft and hard value) set for the program just before it starts.
  std::vector<std::pair<int, rlim_t>> limits;
};

class PtyRun {
 public:
  PtyRun(const std::filesystem::path& workingDirectory, const PtyOptions& options = {});
  ~PtyRun();
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  // Reads the terminal (and a piped output) until done() holds or the time is up.
  bool WaitUntil(const std::function<bool()>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10));
  bool WaitForText(std::string_view text,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // True when the process ended within timeout; its status is then exitStatus().
  bool WaitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));

  void Send(std::string_view bytes);
  void Signal(int number);
  // Gives the terminal a new size, as a user resizing the window does (the program's process
  // group then gets SIGWINCH from the kernel). The emulation keeps its own size.
  void Resize(int columns, int rows);

  const TerminalEmulator& screen() const { return screen_; }
  const std::string& terminalBytes() const { return terminalBytes_; }
  const std::string& pipedOutput() const { return pipedOutput_; }
  int exitStatus() const { return exitStatus_; }  // the status, or 128 + the ending signal
  // The terminal's settings before the run and now.
  const termios& settingsBefore() const { return settingsBefore_; }
  termios SettingsNow() const;

 private:
  void Pump(std::chrono::milliseconds timeout);
  bool Reap(int flags);

  TerminalEmulator screen_;
  int master_ = -1;
  int outputPipe_ = -1;
  int shellPid_ = -1;
  int child_ = -1;  // the program itself
  bool exited_ = false;
  int exitStatus_ = -1;
  termios settingsBefore_{};
  std::string terminalBytes_;
  std::string pipedOutput_;
};

// The settings that matter to a user, compared field by field.
bool SameTerminalSettings(const termios& a, const termios& b);

}  // namespace zarn::testing
