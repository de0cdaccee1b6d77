// What the terminal description (terminfo) says about the user's terminal, turned into ready
// byte strings at start, so that signal handlers never consult it. Every string that asks for
// padding goes through the library's own output routine, which honours or drops it; none reaches
// the terminal with its padding spelled out.
#pragma once

#include <string>
#include <vector>

#include "platform/terminal/terminal_keys.h"
#include "render/cell_frame.h"

namespace zarn::platform {

struct TerminalCapabilities {
  // Alternate screen, cursor hidden, keypad transmit mode, no auto-wrap, cleared.
  std::string enterCanvas;
  // The reverse of enterCanvas: the user's screen and cursor back.
  std::string leaveCanvas;
  // Clears the screen and homes the cursor.
  std::string clearScreen;
  CursorMoves cursorMoves;
  std::vector<KeySequence> keySequences;
  // The size the description gives, for when the window size cannot be asked.
  int columns = 80;
  int rows = 24;
};

// Reads the description named by TERM for the terminal on descriptor; where there is none, the
// common ANSI / xterm forms stand in.
TerminalCapabilities LoadTerminalCapabilities(int descriptor);

}  // namespace zarn::platform
