/*
 * Carries screen operations to the canvas model, the host console or both. Text meant for a
 * console changes only the canvas, which the console receives at the Show calls; redirected text
 * goes straight to WriteOutput. The canvas mode decides whether a switch is due, so repeated mode
 * calls do nothing.
 */
#include "screen/screen.h"

#include <string>

#include "screen/canvas_internal.h"

namespace zarn {

namespace {

constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kBell = 7;
constexpr std::string_view kBellText = "\x07";

// A line feed keeps the column; on rows 24 and 25 it scrolls as a line end does.
void LineFeed(ScreenCanvas& canvas) {
  // LineEnd sets the column to 1, hence the saved copy: a feed at row 5, column 10 ends at row 6,
  // column 10.
  const std::int16_t column = canvas.cursorColumn;
  LineEnd(canvas);
  canvas.cursorColumn = column;
}

}  // namespace

void SetGraphicsMode(Screen& screen) {
  if (screen.canvas.mode == CanvasMode::Graphics) {
    return;
  }
  SelectGraphicsMode(screen.canvas);
  screen.console.EnterGraphics();
}

void RestoreStartupMode(Screen& screen) {
  if (screen.canvas.mode != CanvasMode::Graphics) {
    return;
  }
  // The picture must be shown first, since SelectStartupMode wipes the image.
  screen.console.Show(screen.canvas, ShowMoment::BeforeRestore);
  screen.console.LeaveGraphics();
  SelectStartupMode(screen.canvas);
}

void PrintLine(Screen& screen, std::string_view text) {
  if (screen.console.OutputIsConsole()) {
    DrawTextLine(screen.canvas, text);
    return;
  }
  std::string line;
  line.reserve(text.size() + 2);
  line.append(text);
  line.append("\r\n");
  screen.console.WriteOutput(line);
}

// At the console the bell character draws nothing, so the canvas stays as it is either way.
void SoundBell(Screen& screen) {
  screen.console.WriteOutput(kBellText);
}

void WriteConsoleByte(Screen& screen, std::uint8_t byte) {
  if (!screen.console.OutputIsConsole()) {
    const char ch = static_cast<char>(byte);
    screen.console.WriteOutput(std::string_view(&ch, 1));
    return;
  }
  ScreenCanvas& canvas = screen.canvas;
  switch (byte) {
    case kCarriageReturn: canvas.cursorColumn = 1; return;
    case kLineFeed: LineFeed(canvas); return;
    case kBell: screen.console.WriteOutput(kBellText); return;
    default: break;
  }
  // The wrap waits for the next drawn byte, so a carriage return after column 80 goes back to the
  // start of the same row.
  if (canvas.cursorColumn > kTextColumns) {
    LineEnd(canvas);
  }
  DrawCharacter(canvas, byte);
  ++canvas.cursorColumn;
}

KeyText ReadKey(Screen& screen) {
  return screen.console.ReadKey();
}

KeyText WaitForKey(Screen& screen) {
  screen.console.Show(screen.canvas, ShowMoment::BeforeKeyWait);
  return WaitForConsoleKey(screen.console);
}

KeyText WaitForConsoleKey(ConsolePort& console) {
  for (;;) {
    const KeyText key = console.ReadKey();
    // Exhausted input must end the wait too, or the loop would never finish.
    if (!key.empty() || key.endOfInput) {
      return key;
    }
    console.IdleUntilInput();
  }
}

void ShowProgress(Screen& screen) {
  screen.console.Show(screen.canvas, ShowMoment::AfterIcon);
}

}  // namespace zarn
