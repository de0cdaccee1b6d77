/*
 * Drives the canvas from Windows console events and virtual-terminal output. The modes are
 * switched while the base class's arguments are being made, so the base already receives the
 * corrected sides. LeaveCanvasScreen and the destructor both restore the console, and
 * EnterCanvasScreen can switch it again. ReadKey takes what is queued, with IdleUntilInput as the
 * bounded wait for a console; a size event met on the way is kept in redrawAsked_ until
 * TakeRedrawRequest collects it.
 */
#include "platform/terminal/win32/windows_console.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/streams/standard_streams.h"
#include "platform/terminal/terminal_facts.h"
#include "platform/terminal/win32/console_keys.h"
#include "platform/terminal/win32/console_state.h"

namespace zarn::platform {

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kIdleTime{100};
constexpr milliseconds kDiscardPause{200};

std::string CursorMove(int row, int column) {
  // Row 25, column 80 makes eight characters and a terminating zero, well within the buffer.
  char move[16];
  std::snprintf(move, sizeof move, "\x1b[%d;%dH", row, column);
  return move;
}

// The console's modes switched for the program; an output console without virtual-terminal
// sequences is then taken as a stream, for the plain lines.
ConsoleSides OpenedSides(ConsoleSides sides) {
  if (!OpenConsoleState(sides.inputIsConsole, sides.outputIsConsole)) {
    sides.outputIsConsole = false;
  }
  return sides;
}

}  // namespace

WindowsConsole::WindowsConsole(ConsoleSides sides)
    : CanvasConsole(OpenedSides(sides), SymbolsForLocale(),
                    ScreenCodes{"\x1b[2J\x1b[H", CursorMoves{CursorMove, {}, {}}}) {}

WindowsConsole::~WindowsConsole() {
  RestoreConsole();
}

WindowSize WindowsConsole::CurrentWindowSize() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) {
    return WindowSize{kTextColumns, kTextRows};
  }
  // Window edges are inclusive, hence the added one: left 0 and right 79 give 80 columns.
  return WindowSize{info.srWindow.Right - info.srWindow.Left + 1,
                    info.srWindow.Bottom - info.srWindow.Top + 1};
}

void WindowsConsole::EnterCanvasScreen(std::string_view then) {
  EnterConsoleCanvas();
  if (!then.empty()) {
    WriteAllOrGiveUp(kStandardOutput, then);
  }
}

void WindowsConsole::LeaveCanvasScreen(std::string_view before) {
  // These bytes must go out while the canvas modes still hold; RestoreConsole then leaves the
  // alternate screen.
  if (!before.empty()) {
    WriteAllOrGiveUp(kStandardOutput, before);
  }
  RestoreConsole();
}

bool WindowsConsole::TakeRedrawRequest() {
  return std::exchange(redrawAsked_, false);
}

KeyText WindowsConsole::ReadKey() {
  return InputIsConsole() ? ReadConsoleKey() : ReadByteAsKey(kStandardInput);
}

// Never waits: only the events already queued are looked at.
KeyText WindowsConsole::ReadConsoleKey() {
  RedrawIfAsked();
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  for (;;) {
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(input, &waiting)) {
      KeyText ended;
      ended.endOfInput = true;  // the console is gone: no key will ever come
      return ended;
    }
    if (waiting == 0) {
      return KeyText{};
    }
    INPUT_RECORD record{};
    DWORD read = 0;
    if (!ReadConsoleInputW(input, &record, 1, &read) || read == 0) {
      return KeyText{};
    }
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      // Several size events in the queue collapse into one request.
      redrawAsked_ = true;
    } else if (record.EventType == KEY_EVENT) {
      const KeyText key = KeyFromConsoleEvent(record.Event.KeyEvent);
      // An event that gives no key is already consumed, so the loop moves on to the next.
      if (!key.empty()) {
        return key;
      }
    }
  }
}

void WindowsConsole::IdleUntilInput() {
  if (!InputIsConsole()) {
    return;  // a stream read blocks by itself
  }
  // Any input event ends the wait early, even one that yields no key.
  WaitForSingleObject(GetStdHandle(STD_INPUT_HANDLE), static_cast<DWORD>(kIdleTime.count()));
}

void WindowsConsole::PauseAndDiscardKeys() {
  if (!InputIsConsole()) {
    return;
  }
  // Sleeping first lets keys pressed during the pause reach the queue, where the flush drops them.
  Sleep(static_cast<DWORD>(kDiscardPause.count()));
  FlushConsoleInputBuffer(GetStdHandle(STD_INPUT_HANDLE));
}

}  // namespace zarn::platform
