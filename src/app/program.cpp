#include "app/program.h"

#include <array>
#include <memory>
#include <new>
#include <string>

#include "app/fatal_report.h"
#include "conversion/conversion_run.h"
#include "errors/error.h"
#include "fileio/byte_file.h"
#include "platform/files/atomic_file.h"
#include "platform/process/console_factory.h"
#include "platform/process/memory_reserve.h"
#include "platform/streams/standard_streams.h"
#include "platform/streams/stream_console.h"
#include "screen/screen.h"

namespace zarn {

namespace {

constexpr std::string_view kHelp =
    "Usage: bmpzarn [--help | --version]\n"
    "\n"
    "Run without arguments in a directory of two-colour 64 x 72 BMP icons (*.bmp, any letter\n"
    "case). Converts at most twelve of them, in byte order of their names, into the icon font\n"
    "files ZarnBig.fnt (64 x 72 blocks) and ZarnSmal.fnt (64 x 36 blocks) in that directory.\n"
    "\n"
    "Exit status: 0 after a normal end, the error's number after a fatal error, 2 for a bad\n"
    "argument.\n";

constexpr std::string_view kUsage = "usage: bmpzarn [--help | --version]\n";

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

int Convert() {
  platform::IgnoreFileSizeSignal();
  if (!platform::HoldMemoryReserve()) {
    return ReportWithoutScreen(ZarnError{ErrorNumber::OutOfMemory, PlaceOf(CallSite::current())});
  }
  RunParts parts;
  try {
    // Like the run, the console and the screen are had inside the one catch.
    parts.files = std::make_unique<OpenFileTable>();
    parts.console = platform::OpenHostConsole();
    parts.screen.reset(new Screen{ScreenCanvas{}, *parts.console});
    RunConversion(*parts.screen, *parts.files);
  } catch (const ZarnError& error) {
    return Report(error, parts);
  } catch (const std::bad_alloc&) {
    return Report(ZarnError{ErrorNumber::OutOfMemory, PlaceOf(CallSite::current())}, parts);
  }
  return kExitNormal;
}

}  // namespace

int RunProgram(std::span<const char* const> arguments, std::string_view version) {
  platform::OpenMissingStandardStreams();
  // A reader that closed its end of standard output must stop neither the conversion nor a
  // help text: the writes fail, and are ignored.
  platform::IgnoreBrokenPipeSignal();
  if (arguments.size() <= 1) {
    return Convert();
  }
  const std::string_view first = arguments[1];
  if (arguments.size() == 2 && first == "--help") {
    platform::WriteToStandardOutput(kHelp);
    return kExitNormal;
  }
  if (arguments.size() == 2 && first == "--version") {
    platform::WriteToStandardOutput("bmpzarn " + std::string(version) + "\n");
    return kExitNormal;
  }
  platform::WriteToStandardError(kUsage);
  return kExitBadArgument;
}

}  // namespace zarn
