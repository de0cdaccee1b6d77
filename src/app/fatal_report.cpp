#include "app/fatal_report.h"

#include <string_view>

namespace zarn {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Direct console output, a byte at a time: the report never passes through PrintLine.
void WriteBytes(Screen& screen, std::string_view bytes) {
  for (const char ch : bytes) {
    WriteConsoleByte(screen, static_cast<std::uint8_t>(ch));
  }
}

}  // namespace

int ReportFatalError(const ZarnError& error, Screen& screen, OpenFileTable& files) {
  WriteBytes(screen, kLineEnd);
  WriteBytes(screen, FormatReportLine(error.number, error.place));
  WriteBytes(screen, kLineEnd);

  // A file that will not close must not stop the report. Each refused close has freed its
  // entry already, so the next pass closes the files after it.
  for (bool allClosed = false; !allClosed;) {
    try {
      CloseAllFiles(files);
      allClosed = true;
    } catch (const ZarnError&) {
    }
  }

  if (screen.console.InputIsConsole() && screen.console.OutputIsConsole()) {
    WriteBytes(screen, kLineEnd);
    WriteBytes(screen, kFatalPrompt);
    // The prompt is on screen before the pause, so the user sees why keys are being dropped.
    screen.console.Show(screen.canvas, ShowMoment::BeforeKeyWait);
    screen.console.PauseAndDiscardKeys();
    WaitForKey(screen);
    WriteBytes(screen, kLineEnd);
  }

  RestoreStartupMode(screen);
  return static_cast<int>(error.number);
}

}  // namespace zarn
