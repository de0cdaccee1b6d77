#include "platform/terminal/terminal_caps.h"

#include <cstdlib>
#include <string_view>

#include "screen/canvas.h"

// The terminfo headers define a macro for every capability name; they come last and stay here.
#include <curses.h>
#include <term.h>
#undef columns
#undef lines

namespace zarn::platform {

namespace {

std::string Capability(const char* name, std::string_view fallback, bool described) {
  if (!described) {
    return std::string(fallback);
  }
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) {
    return {};
  }
  return value;
}

std::string CursorMove(int row, int column, bool described, const std::string& cup) {
  if (described && !cup.empty()) {
    const char* move = tiparm(cup.c_str(), row - 1, column - 1);
    if (move != nullptr) {
      return move;
    }
  }
  return "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
}

struct KeyCapability {
  const char* name;
  std::uint8_t scanCode;
};

constexpr KeyCapability kKeyCapabilities[] = {
    {"kcuu1", scan::kUp},     {"kcud1", scan::kDown},   {"kcub1", scan::kLeft},
    {"kcuf1", scan::kRight},  {"khome", scan::kHome},   {"kend", scan::kEnd},
    {"kpp", scan::kPageUp},   {"knp", scan::kPageDown}, {"kich1", scan::kInsert},
    {"kdch1", scan::kDelete}, {"kf1", scan::kF1},       {"kf2", scan::kF1 + 1},
    {"kf3", scan::kF1 + 2},   {"kf4", scan::kF1 + 3},   {"kf5", scan::kF1 + 4},
    {"kf6", scan::kF1 + 5},   {"kf7", scan::kF1 + 6},   {"kf8", scan::kF1 + 7},
    {"kf9", scan::kF1 + 8},   {"kf10", scan::kF1 + 9},  {"kf11", scan::kF11},
    {"kf12", scan::kF12},
};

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
  return !Capability("cup", "", true).empty();
}

TerminalCapabilities LoadTerminalCapabilities(int descriptor) {
  const bool described = LoadDescription(descriptor);

  TerminalCapabilities caps;
  caps.clearScreen = Capability("clear", "\x1b[H\x1b[2J", described);
  caps.enterCanvas = Capability("smcup", "\x1b[?1049h", described) +
                     Capability("civis", "\x1b[?25l", described) +
                     Capability("smkx", "", described) + Capability("rmam", "\x1b[?7l", described) +
                     caps.clearScreen;
  // Without an alternate screen the canvas would stay under what comes after the run: the
  // user's screen is cleared instead, as it was when the canvas came.
  const std::string leaveAlternate = Capability("rmcup", "\x1b[?1049l", described);
  caps.leaveCanvas = Capability("smam", "\x1b[?7h", described) + Capability("rmkx", "", described) +
                     Capability("cnorm", "\x1b[?25h", described) +
                     (leaveAlternate.empty() ? caps.clearScreen : leaveAlternate);

  const std::string cup = Capability("cup", "", described);
  caps.cursorMoves.reserve(static_cast<std::size_t>(kTextRows * kTextColumns));
  for (int row = 1; row <= kTextRows; ++row) {
    for (int column = 1; column <= kTextColumns; ++column) {
      caps.cursorMoves.push_back(CursorMove(row, column, described, cup));
    }
  }

  if (described) {
    for (const KeyCapability& key : kKeyCapabilities) {
      std::string bytes = Capability(key.name, "", true);
      if (!bytes.empty()) {
        caps.keySequences.push_back(KeySequence{std::move(bytes), key.scanCode});
      }
    }
    const int columns = tigetnum("cols");
    const int rows = tigetnum("lines");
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
