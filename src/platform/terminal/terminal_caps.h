// What the terminal description (terminfo) says about the user's terminal, turned into ready
// byte strings once at start, so that drawing and signal handlers never consult it.
#pragma once

#include <string>
#include <vector>

#include "platform/terminal/terminal_keys.h"

namespace zarn::platform {

struct TerminalCapabilities {
  // Alternate screen, cursor hidden, keypad transmit mode, no auto-wrap, cleared.
  std::string enterCanvas;
  // The reverse of enterCanvas: the user's screen and cursor back.
  std::string leaveCanvas;
  // Clears the screen and homes the cursor.
  std::string clearScreen;
  // Cursor addressing for every text cell: index (row - 1) * kTextColumns + (column - 1).
  std::vector<std::string> cursorMoves;
  std::vector<KeySequence> keySequences;
  // The size the description gives, for when the window size cannot be asked.
  int columns = 80;
  int rows = 24;
};

// False for a terminal that cannot move its cursor (TERM=dumb, or a described type without
// cursor addressing): the canvas cannot be drawn there.
bool CanAddressCursor(int descriptor);

// Reads the description named by TERM for the terminal on descriptor; where there is none, the
// common ANSI / xterm forms stand in.
TerminalCapabilities LoadTerminalCapabilities(int descriptor);

}  // namespace zarn::platform
