/*
 * Drives the canvas console on a terminal through poll, read and the shared terminal state.
 * Construction loads the terminal's capabilities and opens that state; destruction hands the
 * terminal back. Bytes go from TakeInput into pendingInput_, and ReadTerminalKey decodes keys from
 * its front, so what one call leaves over serves the next. For a terminal, ReadKey gives an empty
 * key when nothing is waiting, and IdleUntilInput is the wait between such reads. Redraw requests
 * raised by signals are picked up along these input paths.
 */
#include "platform/terminal/posix/terminal_console.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "platform/streams/standard_streams.h"
#include "platform/terminal/posix/terminal_state.h"
#include "platform/terminal/terminal_facts.h"

namespace zarn::platform {

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// A lone Escape is the Escape key when nothing follows it within this time.
constexpr milliseconds kEscapeTime{50};
// The longest a wait between two empty reads sleeps when no key and no signal comes.
constexpr milliseconds kIdleTime{100};
constexpr milliseconds kDiscardPause{200};

// nanosleep writes the time still left back into remaining, so a signal neither shortens the sleep
// nor restarts it. 1500 ms becomes 1 s and 500000000 ns.
void SleepFor(milliseconds duration) {
  timespec remaining{};
  remaining.tv_sec = static_cast<time_t>(duration.count() / 1000);
  remaining.tv_nsec = static_cast<long>(duration.count() % 1000) * 1000000L;
  while (nanosleep(&remaining, &remaining) < 0 && errno == EINTR) {
  }
}

}  // namespace

TerminalConsole::TerminalConsole(ConsoleSides sides)
    : TerminalConsole(sides, LoadTerminalCapabilities(sides.outputIsConsole ? kStandardOutput
                                                                            : kStandardInput)) {}

// The base class is built before caps_, so it copies clearScreen and takes cursorMoves out of caps
// first; caps_ then receives the rest, and its own cursorMoves is not to be relied on.
TerminalConsole::TerminalConsole(ConsoleSides sides, TerminalCapabilities caps)
    : CanvasConsole(sides, SymbolsForCanvas(),
                    ScreenCodes{caps.clearScreen, std::move(caps.cursorMoves)}),
      caps_(std::move(caps)) {
  // Reads caps_, since caps has been moved from by now. The views need only last for the call: the
  // state copies the bytes.
  OpenTerminalState(TerminalSetup{sides.inputIsConsole ? kStandardInput : -1,
                                  sides.outputIsConsole ? kStandardOutput : -1, caps_.enterCanvas,
                                  caps_.leaveCanvas});
}

TerminalConsole::~TerminalConsole() {
  RestoreTerminal();
}

WindowSize TerminalConsole::CurrentWindowSize() {
  winsize size{};
  // A terminal may report a size of zero; the description's size is used then, as when ioctl
  // fails.
  if (ioctl(kStandardOutput, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    return WindowSize{size.ws_col, size.ws_row};
  }
  return WindowSize{caps_.columns, caps_.rows};
}

void TerminalConsole::EnterCanvasScreen(std::string_view then) {
  // The qualifier is needed: the bare name would find this member and call itself.
  platform::EnterCanvasScreen(then);
}

KeyText TerminalConsole::ReadKey() {
  return InputIsConsole() ? ReadTerminalKey() : ReadStreamByte();
}

KeyText TerminalConsole::ReadStreamByte() {
  return ReadByteAsKey(kStandardInput, [this] { RedrawIfAsked(); });
}

// True does not mean that bytes came, as a timeout gives true as well; callers look at
// pendingInput_ to tell.
bool TerminalConsole::TakeInput(milliseconds timeout) {
  pollfd request{kStandardInput, POLLIN, 0};
  const int ready = poll(&request, 1, static_cast<int>(timeout.count()));
  if (ready <= 0) {
    return true;  // nothing, or a signal: the caller looks again
  }
  // POLLIN is tested before the hang-up flags, so bytes sent just before a hang-up are still read.
  if ((request.revents & POLLIN) == 0) {
    return (request.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
  }
  std::array<std::uint8_t, 256> chunk{};
  const ssize_t got = read(kStandardInput, chunk.data(), chunk.size());
  if (got > 0) {
    pendingInput_.insert(pendingInput_.end(), chunk.begin(), chunk.begin() + got);
    return true;
  }
  return got < 0 && (errno == EINTR || errno == EAGAIN);
}

KeyText TerminalConsole::ReadTerminalKey() {
  RedrawIfAsked();
  if (pendingInput_.empty()) {
    const bool alive = TakeInput(milliseconds{0});
    if (!alive && pendingInput_.empty()) {
      KeyText ended;
      ended.endOfInput = true;  // the terminal hung up: no key will ever come
      return ended;
    }
  }
  while (!pendingInput_.empty()) {
    // With false the decoder may ask for more bytes; with true, once the deadline has passed, it
    // must settle for what is there.
    KeyDecodeResult decoded = DecodeKey(pendingInput_, caps_.keySequences, false);
    if (decoded.needsMoreBytes) {
      const auto deadline = steady_clock::now() + kEscapeTime;
      while (decoded.needsMoreBytes && steady_clock::now() < deadline) {
        const std::size_t before = pendingInput_.size();
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - steady_clock::now());
        // The cast cuts 0.4 ms down to 0, and a zero timeout would make this loop spin until the
        // deadline; 1 ms is the least wait.
        TakeInput(std::max(left, milliseconds{1}));
        if (pendingInput_.size() != before) {
          decoded = DecodeKey(pendingInput_, caps_.keySequences, false);
        }
      }
      if (decoded.needsMoreBytes) {
        decoded = DecodeKey(pendingInput_, caps_.keySequences, true);
      }
    }
    // Bytes that decode to no key are dropped here too, and the loop goes on with the rest.
    pendingInput_.erase(pendingInput_.begin(),
                        pendingInput_.begin() + static_cast<std::ptrdiff_t>(decoded.consumedBytes));
    if (!decoded.key.empty()) {
      return decoded.key;
    }
  }
  return KeyText{};
}

void TerminalConsole::IdleUntilInput() {
  RedrawIfAsked();
  if (!InputIsConsole() || !pendingInput_.empty()) {
    return;  // a stream read blocks by itself
  }
  pollfd request{kStandardInput, POLLIN, 0};
  // Only waits: the bytes stay in the terminal's queue for the next ReadKey.
  poll(&request, 1, static_cast<int>(kIdleTime.count()));  // a signal ends it early
}

void TerminalConsole::PauseAndDiscardKeys() {
  if (!InputIsConsole()) {
    return;
  }
  SleepFor(kDiscardPause);
  RedrawIfAsked();
  // Keys can wait in two places, the terminal's queue and pendingInput_; both are emptied, after
  // the pause, so that keys typed during it go as well.
  tcflush(kStandardInput, TCIFLUSH);
  pendingInput_.clear();
}

void TerminalConsole::LeaveCanvasScreen(std::string_view before) {
  RestoreTerminal(before);
}

bool TerminalConsole::TakeRedrawRequest() {
  return platform::TakeRedrawRequest();
}

}  // namespace zarn::platform
