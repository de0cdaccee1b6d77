// The signals that can end or pause a run. Every ending hands the terminal back and leaves no
// half-written font file; the process then ends by the signal itself (status 128 + its number).
#pragma once

namespace zarn::platform {

// SIGINT, SIGTERM, SIGHUP and SIGQUIT, unless the parent made the process ignore them.
void InstallEndingSignalHandlers();

// At a terminal: SIGTSTP hands the terminal back before the stop, SIGCONT takes it again, and
// both SIGCONT and SIGWINCH ask for the canvas to be drawn anew.
void InstallTerminalSignalHandlers();

}  // namespace zarn::platform
