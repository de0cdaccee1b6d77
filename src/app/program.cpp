#include "app/program.h"

#include <new>
#include <string>

#include "app/fatal_report.h"
#include "app/printable_text.h"
#include "app/run_account_text.h"
#include "conversion/conversion_run.h"
#include "errors/error.h"
#include "fileio/byte_file.h"
#include "platform/files/current_directory_name.h"
#include "platform/process/console_factory.h"
#include "platform/process/signals.h"
#include "platform/streams/standard_streams.h"
#include "platform/streams/stream_console.h"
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
  try {
    account.reportLine = FormatReportLine(error.number, error.place);
  } catch (const std::bad_alloc&) {
    account.outcome = RunOutcome::Unfinished;  // nothing to add to what the report showed
  }
}

// After the display is handed back, so that the account stays on the user's screen.
void TellWhatTheRunDid(const RunAccount& account) {
  try {
    platform::WriteToStandardOutput(FormatRunAccount(account, platform::CurrentDirectoryName()));
  } catch (const std::bad_alloc&) {
    // The run has ended as it ended; only the account is lost.
  }
}

int Convert() {
  const auto console = platform::OpenHostConsole();
  Screen screen{ScreenCanvas{}, *console};
  OpenFileTable files;
  RunAccount account;
  int status = kExitNormal;
  try {
    RunConversion(screen, files, account);
  } catch (const ZarnError& error) {
    status = ReportFatalError(error, screen, files);
    NoteFatalError(account, error);
  } catch (const std::bad_alloc&) {
    const ZarnError error{ErrorNumber::OutOfMemory, PlaceOf(CallSite::current())};
    status = ReportFatalError(error, screen, files);
    NoteFatalError(account, error);
  }
  if (console->OutputIsConsole()) {
    TellWhatTheRunDid(account);
  }
  return status;
}

}  // namespace

int RunProgram(std::span<const char* const> arguments, std::string_view version) {
  platform::OpenMissingStandardStreams();
  platform::SetUpProcessSignals();
  if (arguments.size() <= 1) {
    return Convert();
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
