#include "platform/terminal/win32/windows_console.h"

#include <windows.h>

#include <cstdio>

#include "platform/streams/standard_streams.h"
#include "platform/terminal/terminal_facts.h"
#include "platform/terminal/win32/console_keys.h"
#include "platform/terminal/win32/console_state.h"

namespace zarn::platform {

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr int kInput = 0;
constexpr int kOutput = 1;

constexpr milliseconds kIdleTime{100};
constexpr milliseconds kDiscardPause{200};
constexpr milliseconds kProgressInterval{33};

constexpr std::string_view kClearScreen = "\x1b[2J\x1b[H";

std::string CursorMove(int row, int column) {
  char move[16];
  std::snprintf(move, sizeof move, "\x1b[%d;%dH", row, column);
  return move;
}

struct WindowSize {
  int columns = kTextColumns;
  int rows = kTextRows;
};

WindowSize CurrentWindowSize() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) {
    return WindowSize{};
  }
  return WindowSize{info.srWindow.Right - info.srWindow.Left + 1,
                    info.srWindow.Bottom - info.srWindow.Top + 1};
}

}  // namespace

WindowsConsole::WindowsConsole(ConsoleSides sides) : sides_(sides), symbols_(SymbolsForLocale()) {
  const bool virtualTerminal = OpenConsoleState(sides.inputIsConsole, sides.outputIsConsole);
  if (!virtualTerminal) {
    sides_.outputIsConsole = false;  // no sequences: the plain lines of a stream
  }
  cursorMoves_ = CursorMoves{CursorMove, {}, {}};
}

WindowsConsole::~WindowsConsole() {
  RestoreConsole();
}

void WindowsConsole::WriteOutput(std::string_view bytes) {
  WriteAllOrGiveUp(kOutput, bytes);
}

KeyText WindowsConsole::ReadKey() {
  return sides_.inputIsConsole ? ReadConsoleKey() : ReadByteAsKey(kInput);
}

// Never waits: only the events already queued are looked at.
KeyText WindowsConsole::ReadConsoleKey() {
  if (redrawAsked_ && inGraphics_ && lastCanvas_) {
    shown_ = CellFrame{};
    Draw(*lastCanvas_);
  }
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
      redrawAsked_ = true;
    } else if (record.EventType == KEY_EVENT) {
      const KeyText key = KeyFromConsoleEvent(record.Event.KeyEvent);
      if (!key.empty()) {
        return key;
      }
    }
  }
}

void WindowsConsole::IdleUntilInput() {
  if (!sides_.inputIsConsole) {
    return;  // a stream read blocks by itself
  }
  WaitForSingleObject(GetStdHandle(STD_INPUT_HANDLE), static_cast<DWORD>(kIdleTime.count()));
}

void WindowsConsole::PauseAndDiscardKeys() {
  if (!sides_.inputIsConsole) {
    return;
  }
  Sleep(static_cast<DWORD>(kDiscardPause.count()));
  FlushConsoleInputBuffer(GetStdHandle(STD_INPUT_HANDLE));
}

void WindowsConsole::EnterGraphics() {
  if (!sides_.outputIsConsole || inGraphics_) {
    return;
  }
  EnterConsoleCanvas();
  inGraphics_ = true;
  shown_ = CellFrame{};
}

void WindowsConsole::LeaveGraphics() {
  RestoreConsole();
  inGraphics_ = false;
}

void WindowsConsole::Show(const ScreenCanvas& canvas, ShowMoment moment) {
  if (!sides_.outputIsConsole) {
    return;
  }
  if (!inGraphics_) {
    if (!lastCanvas_ || lastCanvas_->image != canvas.image) {
      WriteAllOrGiveUp(kOutput, PlainLines(canvas, symbols_));
      lastCanvas_ = std::make_unique<ScreenCanvas>(canvas);
    }
    return;
  }
  if (moment == ShowMoment::AfterIcon && steady_clock::now() - lastDraw_ < kProgressInterval) {
    return;
  }
  Draw(canvas);
}

void WindowsConsole::Draw(const ScreenCanvas& canvas) {
  redrawAsked_ = false;
  const WindowSize window = CurrentWindowSize();
  const std::string bytes =
      RedrawBytes(shown_, RenderCells(canvas, window.columns, window.rows, symbols_), kClearScreen,
                  cursorMoves_);
  if (!bytes.empty()) {
    WriteAllOrGiveUp(kOutput, bytes);
  }
  if (!lastCanvas_) {
    lastCanvas_ = std::make_unique<ScreenCanvas>();
  }
  *lastCanvas_ = canvas;
  lastDraw_ = steady_clock::now();
}

}  // namespace zarn::platform
