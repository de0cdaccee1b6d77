#include "platform/terminal/terminal_caps.h"
#include "platform/terminal/posix/terminal_description.h"

#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/sysmacros.h>
#endif

#include <array>
#include <cstdlib>
#include <string_view>

#include "screen/canvas.h"

// The terminfo headers define a macro for every capability name; they come last and stay here.
#include <curses.h>
#include <term.h>
namespace {
// The loaded description's size, by the library's names for it, which the code below needs free.
int DescribedColumns() {
  return columns;
}
int DescribedLines() {
  return lines;
}
}  // namespace
#undef columns
#undef lines

namespace zarn::platform {

namespace {

// Where the library's output routine puts its bytes: one string at a time, on one thread.
std::string* routineOutput = nullptr;

int AppendRoutineByte(int byte) {
  routineOutput->push_back(static_cast<char>(byte));
  return byte;
}

// A delay the description asks for after a string ("$<5>", "$<2.5*/>"): a pseudo-terminal has no
// line to wait for, and the library would pad with NUL bytes or sleep while the string is made.
std::string WithoutPadding(std::string_view value) {
  std::string kept;
  while (!value.empty()) {
    const std::size_t start = value.find("$<");
    const std::size_t end = start == std::string_view::npos ? start : value.find('>', start);
    if (end == std::string_view::npos) {
      break;
    }
    const std::string_view inside = value.substr(start + 2, end - start - 2);
    const bool isDelay =
        !inside.empty() && inside.find_first_not_of("0123456789.*/") == std::string_view::npos;
    kept += value.substr(0, isDelay ? start : end + 1);
    value.remove_prefix(end + 1);
  }
  return kept + std::string(value);
}

// The bytes the library's output routine sends for a capability string: on a serial line its
// padding honoured as the line's speed and flow control ask, on a pseudo-terminal dropped. The
// routine interprets nothing but padding: a string without any is sent as it is.
std::string ThroughOutputRoutine(const char* value, bool dropPadding) {
  if (std::string_view(value).find("$<") == std::string_view::npos) {
    return std::string(value);
  }
  const std::string sent = dropPadding ? WithoutPadding(value) : std::string(value);
  std::string bytes;
  routineOutput = &bytes;
  tputs(sent.c_str(), 1, AppendRoutineByte);
  routineOutput = nullptr;
  return bytes;
}

bool IsPseudoTerminal(int descriptor) {
#ifdef __linux__
  // The pseudo-terminals' devices have majors of their own: one fstat, where the device's name
  // costs a walk through /proc and a stat of the name found.
  constexpr unsigned kFirstMajor = 136;
  constexpr unsigned kMajors = 8;
  struct stat facts {};
  return fstat(descriptor, &facts) == 0 && S_ISCHR(facts.st_mode) &&
         major(facts.st_rdev) - kFirstMajor < kMajors;
#else
  std::array<char, 256> name{};
  return ttyname_r(descriptor, name.data(), name.size()) == 0 &&
         std::string_view(name.data()).starts_with("/dev/pts/");
#endif
}

// How the strings of one terminal are made.
struct Output {
  bool described = false;
  bool dropPadding = false;
};

// value: a string of the loaded description, null where it has none.
std::string Capability(const char* value, std::string_view fallback, Output output) {
  if (!output.described) {
    return std::string(fallback);
  }
  return value == nullptr ? std::string() : ThroughOutputRoutine(value, output.dropPadding);
}

std::string CursorMove(int row, int column, Output output, const std::string& cup) {
  if (output.described && !cup.empty()) {
    const char* move = tiparm(cup.c_str(), row - 1, column - 1);
    if (move != nullptr) {
      return ThroughOutputRoutine(move, output.dropPadding);
    }
  }
  return "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
}

struct KeyCapability {
  const char* value;
  std::uint8_t scanCode;
};

constexpr std::size_t kKeys = 22;

// The strings the program uses of the loaded description, by the library's own names for them:
// each an index into the loaded entry, where tigetstr would look its name up every time. Null
// where the description has none, or where no description is loaded.
struct LoadedStrings {
  const char* clear = nullptr;
  const char* enterAlternate = nullptr;
  const char* hideCursor = nullptr;
  const char* keypadOn = nullptr;
  const char* wrapOff = nullptr;
  const char* leaveAlternate = nullptr;
  const char* wrapOn = nullptr;
  const char* keypadOff = nullptr;
  const char* showCursor = nullptr;
  const char* cursorMove = nullptr;
  std::array<KeyCapability, kKeys> keys{};
};

const char* Present(const char* value) {
  return value == reinterpret_cast<const char*>(-1) ? nullptr : value;  // cancelled
}

LoadedStrings StringsOf(bool described) {
  if (!described) {
    return {};
  }
  LoadedStrings loaded{
      Present(clear_screen),
      Present(enter_ca_mode),
      Present(cursor_invisible),
      Present(keypad_xmit),
      Present(exit_am_mode),
      Present(exit_ca_mode),
      Present(enter_am_mode),
      Present(keypad_local),
      Present(cursor_normal),
      Present(cursor_address),
      {{
          {key_up, scan::kUp},        {key_down, scan::kDown},      {key_left, scan::kLeft},
          {key_right, scan::kRight},  {key_home, scan::kHome},      {key_end, scan::kEnd},
          {key_ppage, scan::kPageUp}, {key_npage, scan::kPageDown}, {key_ic, scan::kInsert},
          {key_dc, scan::kDelete},    {key_f1, scan::kF1},          {key_f2, scan::kF1 + 1},
          {key_f3, scan::kF1 + 2},    {key_f4, scan::kF1 + 3},      {key_f5, scan::kF1 + 4},
          {key_f6, scan::kF1 + 5},    {key_f7, scan::kF1 + 6},      {key_f8, scan::kF1 + 7},
          {key_f9, scan::kF1 + 8},    {key_f10, scan::kF1 + 9},     {key_f11, scan::kF11},
          {key_f12, scan::kF12},
      }}};
  for (KeyCapability& key : loaded.keys) {
    key.value = Present(key.value);
  }
  return loaded;
}

// Loaded once per process: a second load would only replace the same description.
bool LoadDescription(int descriptor) {
  int status = 0;
  static const bool described = setupterm(nullptr, descriptor, &status) == OK;
  return described;
}

}  // namespace

bool CanAddressCursor(int descriptor) {
  const char* type = std::getenv("TERM");
  if (type != nullptr && std::string_view(type) == "dumb") {
    return false;  // even where the terminal database is missing
  }
  if (!LoadDescription(descriptor)) {
    return true;  // an unknown type gets the common ANSI forms
  }
  const char* cup = Present(cursor_address);
  return cup != nullptr && *cup != '\0';
}

TerminalCapabilities LoadTerminalCapabilities(int descriptor) {
  const bool described = LoadDescription(descriptor);
  const Output output{described, IsPseudoTerminal(descriptor)};
  const LoadedStrings loaded = StringsOf(described);

  TerminalCapabilities caps;
  caps.clearScreen = Capability(loaded.clear, "\x1b[H\x1b[2J", output);
  caps.enterCanvas = Capability(loaded.enterAlternate, "\x1b[?1049h", output) +
                     Capability(loaded.hideCursor, "\x1b[?25l", output) +
                     Capability(loaded.keypadOn, "", output) +
                     Capability(loaded.wrapOff, "\x1b[?7l", output) + caps.clearScreen;
  // Without an alternate screen the canvas would stay under what comes after the run: the
  // user's screen is cleared instead, as it was when the canvas came.
  const std::string leaveAlternate = Capability(loaded.leaveAlternate, "\x1b[?1049l", output);
  caps.leaveCanvas = Capability(loaded.wrapOn, "\x1b[?7h", output) +
                     Capability(loaded.keypadOff, "", output) +
                     Capability(loaded.showCursor, "\x1b[?25h", output) +
                     (leaveAlternate.empty() ? caps.clearScreen : leaveAlternate);

  // Kept as the description spells it: each move is filled in, then padded, when first used.
  const char* cup = loaded.cursorMove;
  caps.cursorMoves.build = [output, cup = std::string(cup == nullptr ? "" : cup)](int row,
                                                                                  int column) {
    return CursorMove(row, column, output, cup);
  };

  if (described) {
    for (const KeyCapability& key : loaded.keys) {
      // What the keyboard sends, matched as it is: no padding to honour.
      std::string bytes = key.value == nullptr ? std::string() : std::string(key.value);
      if (!bytes.empty()) {
        caps.keySequences.push_back(KeySequence{std::move(bytes), key.scanCode});
      }
    }
    const int columns = DescribedColumns();
    const int rows = DescribedLines();
    if (columns > 0) {
      caps.columns = columns;
    }
    if (rows > 0) {
      caps.rows = rows;
    }
  }
  return caps;
}

}  // namespace zarn::platform
