// What the program may ask about the user's terminal without taking it over.
#pragma once

#include <optional>

#include "render/cell_symbols.h"

namespace zarn::platform {

// Braille where the locale's character set is UTF-8, ASCII otherwise.
CellSymbolSet SymbolsForLocale();

// The set the canvas is drawn with at the user's terminal: the locale's, except that the Linux
// console (TERM=linux), whose fonts have no braille, gets the block elements they have.
CellSymbolSet SymbolsForCanvas();

bool IsTerminal(int descriptor);

// The window's width in columns, when the terminal says.
std::optional<int> WindowColumns(int descriptor);

// The fatal report's key wait where no console could be made (no memory left for one), at the
// terminal of standard input: a brief pause, every key typed before it dropped, then one key
// read without echo. The terminal's settings are as they were afterwards. Uses no heap.
void WaitForKeyWithoutConsole();

}  // namespace zarn::platform
