// The one owner of the process's signal settings, set up once by the program's entry.
//
// - SIGPIPE and SIGXFSZ are ignored: a reader that closed its end of standard output, or a file
//   size limit, must fail the write (ignored, or "Disk full") instead of ending the process.
// - Every other signal whose default action ends the process and that can be caught (SIGINT,
//   SIGTERM, SIGHUP, SIGUSR1, SIGALRM, SIGXCPU, SIGPWR, the real-time signals, ...) hands the
//   terminal back and removes a save's temporary file, and the process then ends by the signal
//   itself (status 128 + its number). A signal the parent made the process ignore stays
//   ignored, and one that already has a handler (a sanitizer's) keeps it.
// - At a terminal: SIGTSTP hands the terminal back before the stop, SIGCONT takes it again, and
//   both SIGCONT and SIGWINCH ask for the canvas to be drawn anew. Without a terminal these
//   handlers find nothing to do.
//
// Windows has console control events in their place, ending the process with the status the
// matching signal gives (win32/signals.cpp).
#pragma once

namespace zarn::platform {

void SetUpProcessSignals();

}  // namespace zarn::platform
