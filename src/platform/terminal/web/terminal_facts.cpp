#include "platform/terminal/terminal_facts.h"

#include "platform/streams/web/page_streams.h"

namespace zarn::platform {

// The page draws every character itself, braille included.
CellSymbolSet SymbolsForLocale() {
  return CellSymbolSet::Braille;
}

CellSymbolSet SymbolsForCanvas() {
  return CellSymbolSet::Braille;
}

// Standard input and output are the console when the page runs the program as at a terminal.
bool IsTerminal(int descriptor) {
  const PageStreams* streams = CollectedStandardStreams();
  return streams != nullptr && streams->console && (descriptor == 0 || descriptor == 1);
}

// The page's console has no width of its own: the account's lines stay whole.
std::optional<int> WindowColumns(int) {
  return std::nullopt;
}

// The page answers every key wait at once.
void WaitForKeyWithoutConsole() {}

}  // namespace zarn::platform
