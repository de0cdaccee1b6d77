// The one owner of what the program changes at the Windows console: the input mode (keys one by
// one, no echo), the output mode (virtual-terminal sequences), the output code page (UTF-8) and
// the alternate screen. Kept where the console control handler can reach it, so that any way
// out hands the console back.
#pragma once

#include <string_view>

namespace zarn::platform {

// The canvas screen's sequences: alternate screen, cursor hidden, no auto-wrap, cleared.
inline constexpr std::string_view kEnterConsoleCanvas = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[2J\x1b[H";
inline constexpr std::string_view kLeaveConsoleCanvas = "\x1b[?7h\x1b[?25h\x1b[?1049l";

// Saves the modes of the console sides and switches them: input to single key events with
// Ctrl-C still a control event, output to virtual-terminal processing in UTF-8. Returns false
// when the output console has no virtual-terminal sequences (before Windows 10): the output
// is then left as it was, for plain lines. Called once, before any other function here.
bool OpenConsoleState(bool inputIsConsole, bool outputIsConsole);

// The canvas screen, with the modes set again if RestoreConsole had undone them.
void EnterConsoleCanvas();

// Everything back as the user had it. Safe to call again.
void RestoreConsole() noexcept;

}  // namespace zarn::platform
