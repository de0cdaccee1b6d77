// The screen as the program uses it: the canvas model joined to the host console. Text goes to
// the canvas at the console, and as plain lines when standard output is not the console.
#pragma once

#include <cstdint>
#include <string_view>

#include "screen/canvas.h"
#include "screen/console_port.h"

namespace zarn {

struct Screen {
  ScreenCanvas canvas;
  ConsolePort& console;
};

void SetGraphicsMode(Screen& screen);
void RestoreStartupMode(Screen& screen);

void PrintLine(Screen& screen, std::string_view text);
void SoundBell(Screen& screen);

// Direct console output of one byte: drawn at the cursor at the console (CR to column 1, LF one
// row down, 7 the bell), written as it is otherwise.
void WriteConsoleByte(Screen& screen, std::uint8_t byte);

KeyText ReadKey(Screen& screen);

// Shows the canvas, then reads keys until one arrives (or a non-console input ends). Returns the
// key read, or the empty text marked endOfInput.
KeyText WaitForKey(Screen& screen);

// The same wait on the console alone, with nothing shown first (after the canvas is gone).
KeyText WaitForConsoleKey(ConsolePort& console);

// After an icon: the terminal may redraw (at most about thirty times a second).
void ShowProgress(Screen& screen);

}  // namespace zarn
