// What the program may ask about the user's terminal without taking it over.
#pragma once

#include <optional>

#include "platform/terminal/terminal_cell_symbols.h"

namespace zarn::platform {

// Braille where the locale's character set is UTF-8, ASCII otherwise.
CellSymbolSet SymbolsForLocale();

bool IsTerminal(int descriptor);

// The window's width in columns, when the terminal says.
std::optional<int> WindowColumns(int descriptor);

}  // namespace zarn::platform
