/*
 * Switches the terminal's input settings and screen back and forth, for normal code and signal
 * handlers alike. One global record holds the saved settings, the key settings and the screen's
 * byte strings, filled by OpenTerminalState, with flags telling what is changed at the moment.
 * Normal functions update those flags; the handlers' restore and resume only read them, so what a
 * stop hands back can be redone afterwards. Redraw requests travel the other way: a handler sets a
 * flag, and TakeRedrawRequest clears it for the console.
 */
#include "platform/terminal/posix/terminal_state.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/streams/standard_streams.h"

namespace zarn::platform {

namespace {

constexpr std::size_t kSequenceCapacity = 512;

// A fixed array rather than a string, so a handler can write it without touching the heap.
struct PreparedBytes {
  std::array<char, kSequenceCapacity> bytes{};
  std::size_t length = 0;
};

// Everything a signal handler needs, written only before the handlers can use it or through
// sig_atomic_t flags.
struct TerminalStateStorage {
  int inputDescriptor = -1;
  int outputDescriptor = -1;
  termios savedInput{};
  termios keyInput{};
  PreparedBytes enterCanvas;
  PreparedBytes leaveCanvas;
  volatile std::sig_atomic_t opened = 0;
  volatile std::sig_atomic_t keyModeApplied = 0;
  volatile std::sig_atomic_t canvasShown = 0;
};

TerminalStateStorage state;
volatile std::sig_atomic_t redrawRequested = 0;

// Text longer than the buffer is cut: of 600 bytes the first 512 are kept.
PreparedBytes Prepare(std::string_view text) {
  PreparedBytes prepared;
  prepared.length = std::min(text.size(), kSequenceCapacity);
  std::copy_n(text.begin(), prepared.length, prepared.bytes.begin());
  return prepared;
}

// Short writes are continued and interrupted ones retried; any other failure drops the rest. errno
// is put back because a handler may have interrupted code that is about to read it.
void WriteAllSafely(int descriptor, std::string_view bytes) noexcept {
  const int savedErrno = errno;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = write(descriptor, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      break;
    }
    done += static_cast<std::size_t>(written);
  }
  errno = savedErrno;
}

void WriteAllSafely(int descriptor, const PreparedBytes& prepared) noexcept {
  WriteAllSafely(descriptor, std::string_view(prepared.bytes.data(), prepared.length));
}

// A pseudo-terminal's write costs about as much as the bytes it carries: the screen's own codes
// go out in the same write as the frame beside them.
void WriteJoined(std::string_view first, std::string_view second) {
  // This string allocates, so handlers do not come through here; they write the prepared bytes
  // directly.
  std::string joined;
  joined.reserve(first.size() + second.size());
  joined.append(first).append(second);
  WriteAllSafely(state.outputDescriptor, joined);
}

std::string_view Text(const PreparedBytes& prepared) {
  return std::string_view(prepared.bytes.data(), prepared.length);
}

void SetInput(const termios& settings) noexcept {
  const int savedErrno = errno;
  // TCSANOW applies the settings at once, without waiting for output to drain or discarding typed
  // input.
  while (tcsetattr(state.inputDescriptor, TCSANOW, &settings) < 0 && errno == EINTR) {
  }
  errno = savedErrno;
}

// Once applied, the settings stay until UndoKeyMode or a signal's hand-back (whose resume applies
// them itself): setting them again would only cost a call.
void ApplyKeyMode() noexcept {
  if (state.inputDescriptor < 0 || state.keyModeApplied != 0) {
    return;
  }
  // The flag goes up before the settings change, so a signal arriving between the two lines still
  // restores the saved settings.
  state.keyModeApplied = 1;
  SetInput(state.keyInput);
}

void UndoKeyMode() noexcept {
  if (state.inputDescriptor < 0 || state.keyModeApplied == 0) {
    return;
  }
  SetInput(state.savedInput);
  // Cleared last, for the same reason as in ApplyKeyMode: until the saved settings are back, a
  // handler must still see work to do.
  state.keyModeApplied = 0;
}

void ShowCanvasScreen(std::string_view then) {
  if (state.outputDescriptor < 0) {
    WriteAllOrGiveUp(kStandardOutput, then);
    return;
  }
  state.canvasShown = 1;
  WriteJoined(Text(state.enterCanvas), then);
}

void HideCanvasScreen(std::string_view before) {
  // Without a canvas on screen, before is written plainly and leaveCanvas is not sent, so a second
  // restore does not switch screens again.
  if (state.outputDescriptor < 0 || state.canvasShown == 0) {
    WriteAllOrGiveUp(kStandardOutput, before);
    return;
  }
  WriteJoined(before, Text(state.leaveCanvas));
  state.canvasShown = 0;
}

void RestoreAtExit() {
  RestoreTerminal();
}

}  // namespace

void OpenTerminalState(const TerminalSetup& setup) {
  // A later call changes nothing, not even with another setup: the first descriptors and saved
  // settings stay in force.
  if (state.opened != 0) {
    return;
  }
  state.outputDescriptor = setup.outputDescriptor;
  state.enterCanvas = Prepare(setup.enterCanvas);
  state.leaveCanvas = Prepare(setup.leaveCanvas);
  // The input descriptor is stored only when the settings could be saved. Otherwise it stays -1
  // and the key mode functions do nothing, as there would be nothing to go back to.
  if (setup.inputDescriptor >= 0 && tcgetattr(setup.inputDescriptor, &state.savedInput) == 0) {
    termios keys = state.savedInput;
    keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    keys.c_lflag |= ISIG;
    // Enter reads as 13, as on the PC; Ctrl-S and Ctrl-Q are keys, not flow control.
    keys.c_iflag &= static_cast<tcflag_t>(~(ICRNL | IXON | IXOFF));
    // With both at zero a read returns at once with whatever is there, even nothing; waiting is
    // left to poll.
    keys.c_cc[VMIN] = 0;
    keys.c_cc[VTIME] = 0;
    state.keyInput = keys;
    state.inputDescriptor = setup.inputDescriptor;
  }
  // Set after the fields above are filled, because the handlers take it as leave to use them.
  state.opened = 1;
  std::atexit(RestoreAtExit);
  ApplyKeyMode();
}

void EnterCanvasScreen(std::string_view then) {
  ApplyKeyMode();
  ShowCanvasScreen(then);
}

void EnterKeyMode() {
  ApplyKeyMode();
}

void RestoreTerminal(std::string_view before) {
  HideCanvasScreen(before);
  UndoKeyMode();
}

// Leaves canvasShown and keyModeApplied as they are: ResumeTerminalFromSignalHandler reads them to
// know what to redo.
void RestoreTerminalFromSignalHandler() noexcept {
  if (state.opened == 0) {
    return;
  }
  if (state.outputDescriptor >= 0 && state.canvasShown != 0) {
    WriteAllSafely(state.outputDescriptor, state.leaveCanvas);
  }
  if (state.inputDescriptor >= 0 && state.keyModeApplied != 0) {
    SetInput(state.savedInput);
  }
}

void ResumeTerminalFromSignalHandler() noexcept {
  if (state.opened == 0) {
    return;
  }
  if (state.inputDescriptor >= 0 && state.keyModeApplied != 0) {
    SetInput(state.keyInput);
  }
  if (state.outputDescriptor >= 0 && state.canvasShown != 0) {
    WriteAllSafely(state.outputDescriptor, state.enterCanvas);
  }
}

void RequestRedrawFromSignalHandler() noexcept {
  redrawRequested = 1;
}

bool TakeRedrawRequest() noexcept {
  if (redrawRequested == 0) {
    return false;
  }
  // Cleared before the caller draws, so a resize during the drawing raises the flag again and gets
  // its own redraw. Several requests before one call count as one.
  redrawRequested = 0;
  return true;
}

}  // namespace zarn::platform
