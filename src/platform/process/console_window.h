// Whether the end of a run waits for a key, so that its console window stays on the screen.
#pragma once

namespace zarn::platform {

struct ConsoleWindowFacts {
  bool inputIsConsole = false;
  bool outputIsConsole = false;
  unsigned processesOnConsole = 0;  // this one included; 0 where the host keeps no such count
};

// A console that only this process is attached to was made for it (a program started from
// Explorer): its window closes as the process ends, and takes what the run wrote with it. Only
// such a window is held open, and only with a key to read and a screen to show it on; the
// console of a shell or a terminal, which stays, never waits.
bool HoldsWindowOpenAtEnd(const ConsoleWindowFacts& facts);

// The facts of this process's console, as the host gives them.
ConsoleWindowFacts ConsoleWindowOfThisProcess();

}  // namespace zarn::platform
