#include "platform/terminal/terminal_caps.h"
#include "platform/terminal/posix/terminal_description.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/sysmacros.h>
#endif

#include <array>
#include <cstdlib>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/terminal/posix/terminfo_file.h"
#include "screen/canvas.h"

// The terminfo headers define a macro for every capability name; they come last and stay here.
#include <curses.h>
#include <term.h>
#undef columns
#undef lines

namespace zarn::platform {

namespace {

// Where the library's output routine puts its bytes: one string at a time, on one thread.
std::string* routineOutput = nullptr;

// The library ends the process, or reads through a null pointer, when one of its own
// allocations fails: the room it takes (some tens of KiB) is made sure of before it is asked.
constexpr std::size_t kLibraryRoomBytes = 256 * 1024;

// Set up once per process: a second set-up would only replace the same description.
bool SetUpLibrary(int descriptor) {
  void* volatile room = std::malloc(kLibraryRoomBytes);  // volatile: really asked for
  if (room == nullptr) {
    throw std::bad_alloc();
  }
  std::free(room);
  int status = 0;
  return setupterm(nullptr, descriptor, &status) == OK;
}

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

// What the program uses of the description of the user's terminal.
struct Description {
  bool described = false;
  std::array<std::optional<std::string>, kTerminfoStrings> strings;
  int columns = -1;
  int lines = -1;

  const char* String(TerminfoString which) const {
    const std::optional<std::string>& value = strings[static_cast<std::size_t>(which)];
    return value ? value->c_str() : nullptr;
  }
};

Description FromLibrary(int descriptor) {
  Description description;
  description.described = SetUpLibrary(descriptor);
  if (description.described) {
    for (std::size_t i = 0; i < kTerminfoStrings; ++i) {
      const char* value = tigetstr(kTerminfoStringPlaces[i].name);
      if (value != nullptr && value != reinterpret_cast<const char*>(-1)) {
        description.strings[i] = std::string(value);
      }
    }
    description.columns = tigetnum("cols");
    description.lines = tigetnum("lines");
  }
  return description;
}

// The size the library would give: the window's, in each direction that has one, else the
// description's.
Description FromFile(TerminfoEntry entry, int descriptor) {
  Description description{true, std::move(entry.strings), entry.columns, entry.lines};
  winsize size{};
  if (ioctl(descriptor, TIOCGWINSZ, &size) == 0) {
    if (size.ws_col > 0) {
      description.columns = size.ws_col;
    }
    if (size.ws_row > 0) {
      description.lines = size.ws_row;
    }
  }
  return description;
}

// Whether a string of entry, or a cursor move it fills in, can hold "$<": the library's output
// routine then makes the bytes, and it works from the terminal's settings as the library has them.
bool NeedsOutputRoutine(const TerminfoEntry& entry) {
  for (const std::optional<std::string>& value : entry.strings) {
    if (value && value->find('$') != std::string::npos) {
      return true;
    }
  }
  const std::optional<std::string>& cup = entry.String(TerminfoString::CursorAddress);
  return cup && cup->find("%c") != std::string::npos;  // a row or column sent as a character
}

// Loaded once per process, where the console is made (on a stack with room for the library). On
// a pseudo-terminal, where no padding is honoured, from the compiled file when it reads as the
// library would read it and no string needs the library's output routine.
const Description& TheDescription(int descriptor) {
  static const Description description = [descriptor] {
    if (IsPseudoTerminal(descriptor)) {
      std::optional<TerminfoEntry> entry = ReadTerminfoFile();
      if (entry && !NeedsOutputRoutine(*entry)) {
        return FromFile(std::move(*entry), descriptor);
      }
    }
    return FromLibrary(descriptor);
  }();
  return description;
}

std::string Capability(const Description& description, TerminfoString which,
                       std::string_view fallback, bool dropPadding) {
  if (!description.described) {
    return std::string(fallback);
  }
  const char* value = description.String(which);
  return value == nullptr ? std::string() : ThroughOutputRoutine(value, dropPadding);
}

// The move most descriptions give, and the one used where there is none: filled in here as the
// library's interpreter fills it in, without the interpreter's parse of it for every move.
constexpr std::string_view kCommonCursorMove = "\x1b[%i%p1%d;%p2%dH";

struct KeyCapability {
  TerminfoString string;
  std::uint8_t scanCode;
};

using enum TerminfoString;

constexpr KeyCapability kKeyCapabilities[] = {
    {KeyUp, scan::kUp},         {KeyDown, scan::kDown},
    {KeyLeft, scan::kLeft},     {KeyRight, scan::kRight},
    {KeyHome, scan::kHome},     {KeyEnd, scan::kEnd},
    {KeyPageUp, scan::kPageUp}, {KeyPageDown, scan::kPageDown},
    {KeyInsert, scan::kInsert}, {KeyDelete, scan::kDelete},
    {KeyF1, scan::kF1},         {KeyF2, scan::kF1 + 1},
    {KeyF3, scan::kF1 + 2},     {KeyF4, scan::kF1 + 3},
    {KeyF5, scan::kF1 + 4},     {KeyF6, scan::kF1 + 5},
    {KeyF7, scan::kF1 + 6},     {KeyF8, scan::kF1 + 7},
    {KeyF9, scan::kF1 + 8},     {KeyF10, scan::kF1 + 9},
    {KeyF11, scan::kF11},       {KeyF12, scan::kF12},
};

}  // namespace

std::string CursorMoveBytes(const std::string& cup, int row, int column, bool dropPadding) {
  if (!cup.empty() && cup != kCommonCursorMove) {
    const char* move = tiparm(cup.c_str(), row - 1, column - 1);
    if (move != nullptr) {
      return ThroughOutputRoutine(move, dropPadding);
    }
  }
  return "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
}

bool CanAddressCursor(int descriptor) {
  const char* type = std::getenv("TERM");
  if (type != nullptr && std::string_view(type) == "dumb") {
    return false;  // even where the terminal database is missing
  }
  const Description& description = TheDescription(descriptor);
  if (!description.described) {
    return true;  // an unknown type gets the common ANSI forms
  }
  const char* cup = description.String(CursorAddress);
  return cup != nullptr && *cup != '\0';
}

TerminalCapabilities LoadTerminalCapabilities(int descriptor) {
  const Description& description = TheDescription(descriptor);
  const bool dropPadding = IsPseudoTerminal(descriptor);
  const auto capability = [&](TerminfoString which, std::string_view fallback) {
    return Capability(description, which, fallback, dropPadding);
  };

  TerminalCapabilities caps;
  caps.clearScreen = capability(ClearScreen, "\x1b[H\x1b[2J");
  caps.enterCanvas = capability(EnterCaMode, "\x1b[?1049h") +
                     capability(CursorInvisible, "\x1b[?25l") + capability(KeypadXmit, "") +
                     capability(ExitAmMode, "\x1b[?7l") + caps.clearScreen;
  // Without an alternate screen the canvas would stay under what comes after the run: the
  // user's screen is cleared instead, as it was when the canvas came.
  const std::string leaveAlternate = capability(ExitCaMode, "\x1b[?1049l");
  caps.leaveCanvas = capability(EnterAmMode, "\x1b[?7h") + capability(KeypadLocal, "") +
                     capability(CursorNormal, "\x1b[?25h") +
                     (leaveAlternate.empty() ? caps.clearScreen : leaveAlternate);

  // Kept as the description spells it: each move is filled in, then padded, when first used.
  const char* cup = description.described ? description.String(CursorAddress) : nullptr;
  caps.cursorMoves.build = [dropPadding, cup = std::string(cup == nullptr ? "" : cup)](int row,
                                                                                       int column) {
    return CursorMoveBytes(cup, row, column, dropPadding);
  };

  if (description.described) {
    for (const KeyCapability& key : kKeyCapabilities) {
      // What the keyboard sends, matched as it is: no padding to honour.
      const char* value = description.String(key.string);
      std::string bytes = value == nullptr ? std::string() : std::string(value);
      if (!bytes.empty()) {
        caps.keySequences.push_back(KeySequence{std::move(bytes), key.scanCode});
      }
    }
    if (description.columns > 0) {
      caps.columns = description.columns;
    }
    if (description.lines > 0) {
      caps.rows = description.lines;
    }
  }
  return caps;
}

}  // namespace zarn::platform
