#include "app/program.h"

#include <array>
#include <memory>
#include <new>
#include <string>

#include "app/fatal_report.h"
#include "app/run_account_text.h"
#include "conversion/conversion_run.h"
#include "errors/error.h"
#include "fileio/byte_file.h"
#include "fileio/printable_text.h"
#include "platform/files/current_directory_name.h"
#include "platform/process/console_factory.h"
#include "platform/process/console_window.h"
#include "platform/process/memory_reserve.h"
#include "platform/process/signals.h"
#include "platform/streams/standard_streams.h"
#include "platform/streams/stream_console.h"
#include "platform/terminal/terminal_facts.h"
#include "screen/screen.h"

namespace zarn {

namespace {

constexpr std::string_view kHelp =
    "Usage: bmpzarn [-h | --help | --version]\n"
    "\n"
    "Run without arguments in a directory of two-colour 64 x 72 BMP icons (*.bmp, any letter\n"
    "case). Converts at most twelve of them, in byte order of their names, into the icon font\n"
    "files ZarnBig.fnt (64 x 72 blocks) and ZarnSmal.fnt (64 x 36 blocks) in that directory.\n"
    "At a terminal, a line for each icon and the outcome stay on the screen afterwards.\n"
    "zarnfont check shows what a run would do; zarnfont reads the fonts back (zarnfont --help).\n"
    "\n"
    "  -h, --help  print this help and exit\n"
    "  --version   print the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0        a normal end, also when no icon was found or a file was refused\n"
    "  2        a bad argument\n"
    "  128 + n  ended by signal n (130 after Ctrl-C); no half-written font file is left\n"
    "  and after a fatal error its number, as the report line names it:\n"
    "   5 Illegal function call (more than twelve icons)   63 Bad record number\n"
    "   7 Out of memory                                    64 Bad file name\n"
    "   9 Subscript out of range                           67 Too many files\n"
    "  14 Out of string space                              68 Device unavailable\n"
    "  25 Device fault                                     70 Permission denied\n"
    "  52 Bad file name or number                          71 Disk not ready\n"
    "  53 File not found                                   72 Disk-media error\n"
    "  55 File already open                                75 Path/File access error\n"
    "  57 Device I/O error                                 76 Path not found\n"
    "  61 Disk full\n";

constexpr std::string_view kUsage = "usage: bmpzarn [-h | --help | --version]\n";

// What was wrong with the command line, for standard error: the argument quoted, shown safely.
std::string ArgumentProblem(std::span<const char* const> arguments) {
  const std::string_view first = arguments[1];
  const bool known = first == "-h" || first == "--help" || first == "--version";
  if (known) {
    return "bmpzarn: unexpected argument '" + PrintableText(arguments[2]) + "' after '" +
           std::string(first) + "'\n";
  }
  if (first.size() > 1 && first[0] == '-') {
    return "bmpzarn: unknown option '" + PrintableText(first) + "'\n";
  }
  return "bmpzarn: unexpected argument '" + PrintableText(first) +
         "' (it converts the *.bmp files of the current directory)\n";
}

void NoteFatalError(RunAccount& account, const ZarnError& error) noexcept {
  account.outcome = RunOutcome::Fatal;
  account.errorText = ErrorText(error.number);
}

// After the display is handed back, so that the account stays on the user's screen. Where the
// screen is not seen (a pipe, a file, a terminal that cannot address its cursor) standard
// output keeps exactly the run's own bytes, and the account goes to standard error. At a
// terminal its lines are broken to the terminal's width.
void TellWhatTheRunDid(const RunAccount& account, bool screenSeen, std::string* told) {
  const int descriptor = screenSeen ? platform::kStandardOutput : platform::kStandardError;
  try {
    std::optional<std::size_t> width;
    if (const std::optional<int> columns = platform::WindowColumns(descriptor)) {
      width = static_cast<std::size_t>(*columns);
    }
    const std::string text = FormatRunAccount(account, platform::CurrentDirectoryName(), width);
    if (told != nullptr) {
      *told = text;
    }
    if (screenSeen) {
      platform::WriteToStandardOutput(text);
    } else {
      platform::WriteToStandardError(text);
    }
  } catch (const std::bad_alloc&) {
    // The run has ended as it ended; only the account is lost.
  }
}

// A window made for this run alone closes with it and takes the account along (a program
// started from Explorer): the run ends by waiting for a key there. Keys typed before the prompt
// do not count.
void HoldWindowOpen(ConsolePort& console) {
  if (!platform::HoldsWindowOpenAtEnd(platform::ConsoleWindowOfThisProcess())) {
    return;
  }
  platform::WriteToStandardOutput("\r\nPress any key to close this window");
  console.PauseAndDiscardKeys();
  WaitForConsoleKey(console);
  platform::WriteToStandardOutput("\r\n");
}

// What a run holds from its start to its end. The screen image and the file table are on the
// heap, so that a tight stack limit never meets them.
struct RunParts {
  std::unique_ptr<OpenFileTable> files;
  std::unique_ptr<ConsolePort> console;
  std::unique_ptr<Screen> screen;
};

// The report of a run that has no screen to report on: the line alone, as it reaches a pipe,
// built in a buffer of its own, since there may be no memory left for anything else.
int ReportWithoutScreen(const ZarnError& error) {
  std::array<char, kReportLineCapacity> buffer;
  platform::WriteToStandardOutput("\r\n");
  platform::WriteToStandardOutput(FormatReportLine(error.number, error.place, buffer));
  platform::WriteToStandardOutput("\r\n");
  // The prompt and its wait whenever both sides are the terminal, as with a screen.
  if (platform::IsTerminal(0) && platform::IsTerminal(1)) {
    platform::WriteToStandardOutput("\r\n");
    platform::WriteToStandardOutput(kFatalPrompt);
    platform::WaitForKeyWithoutConsole();
    platform::WriteToStandardOutput("\r\n");
  }
  return static_cast<int>(error.number);
}

// The report on the screen, where there is one. A report that finds no memory itself hands the
// terminal back and gives the line alone.
int Report(const ZarnError& error, RunParts& parts) {
  if (parts.screen) {
    try {
      return ReportFatalError(error, *parts.screen, *parts.files);
    } catch (const std::bad_alloc&) {
    }
  }
  parts.screen.reset();
  parts.console.reset();
  return ReportWithoutScreen(error);
}

int Convert(std::string* told) {
  if (!platform::HoldMemoryReserve()) {
    return ReportWithoutScreen(ZarnError{ErrorNumber::OutOfMemory, PlaceOf(CallSite::current())});
  }
  RunParts parts;
  RunAccount account;
  int status = kExitNormal;
  try {
    // Like the run, the console and the screen are had inside the one catch.
    parts.files = std::make_unique<OpenFileTable>();
    parts.console = platform::OpenHostConsole();
    parts.screen.reset(new Screen{ScreenCanvas{}, *parts.console});
    RunConversion(*parts.screen, *parts.files, account);
  } catch (const ZarnError& error) {
    status = Report(error, parts);
    NoteFatalError(account, error);
  } catch (const std::bad_alloc&) {
    const ZarnError error{ErrorNumber::OutOfMemory, PlaceOf(CallSite::current())};
    status = Report(error, parts);
    NoteFatalError(account, error);
  }
  TellWhatTheRunDid(account, parts.console && parts.console->OutputIsConsole(), told);
  if (parts.console) {
    HoldWindowOpen(*parts.console);
  }
  return status;
}

}  // namespace

int RunProgram(std::span<const char* const> arguments, std::string_view version,
               std::string* account) {
  platform::OpenMissingStandardStreams();
  platform::SetUpProcessSignals();
  if (arguments.size() <= 1) {
    return Convert(account);
  }
  const std::string_view first = arguments[1];
  if (arguments.size() == 2 && (first == "--help" || first == "-h")) {
    platform::WriteToStandardOutput(kHelp);
    return kExitNormal;
  }
  if (arguments.size() == 2 && first == "--version") {
    platform::WriteToStandardOutput("bmpzarn " + std::string(version) + "\n");
    return kExitNormal;
  }
  platform::WriteToStandardError(ArgumentProblem(arguments) + std::string(kUsage));
  return kExitBadArgument;
}

}  // namespace zarn
