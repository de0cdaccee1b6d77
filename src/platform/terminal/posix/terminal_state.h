// The one owner of what the program changes at the user's terminal: the input settings (saved
// at start), the alternate screen and the cursor. Kept where a signal handler can reach it, with
// every restoring byte string prepared in advance, so that any way out hands the terminal back.
#pragma once

#include <string_view>

namespace zarn::platform {

struct TerminalSetup {
  int inputDescriptor = -1;   // the keyboard's terminal, or -1 when input is not a terminal
  int outputDescriptor = -1;  // the display's terminal, or -1 when output is not a terminal
  std::string_view enterCanvas;
  std::string_view leaveCanvas;
};

// Saves the input terminal's settings and switches it to key reading: no line editing, no echo,
// reads that return at once, Enter as carriage return, no flow control (Ctrl-S and Ctrl-Q are
// keys); Ctrl-C, Ctrl-\ and Ctrl-Z still raise their signals. Also makes
// the normal process exit restore the terminal. Called once, before any other function here.
void OpenTerminalState(const TerminalSetup& setup);

// The canvas screen (alternate screen, no cursor) with the key mode, then the bytes of then, in
// one write; RestoreTerminal leaves it.
void EnterCanvasScreen(std::string_view then = {});

// The key mode alone, for a wait without the canvas; RestoreTerminal leaves it.
void EnterKeyMode();

// Everything back as the user had it: the bytes of before still on the canvas screen, then the
// user's screen and cursor (in one write), and the saved settings.
void RestoreTerminal(std::string_view before = {});

// For signal handlers: async-signal-safe (write, tcsetattr only).
// Hands the terminal back, but remembers what was changed so that resuming can redo it.
void RestoreTerminalFromSignalHandler() noexcept;
// Redoes the key reading settings and, if the canvas screen was shown, enters it again (which
// clears it: the caller redraws).
void ResumeTerminalFromSignalHandler() noexcept;

// A resize or a resume asks for the canvas to be drawn anew; the console takes the request at
// its next chance. The request is async-signal-safe.
void RequestRedrawFromSignalHandler() noexcept;
// Whether a redraw was asked for since the last call.
bool TakeRedrawRequest() noexcept;

}  // namespace zarn::platform
