#include "app/program.h"

#include <new>
#include <string>

#include "app/fatal_report.h"
#include "conversion/conversion_run.h"
#include "errors/error.h"
#include "fileio/byte_file.h"
#include "platform/process/console_factory.h"
#include "platform/process/signals.h"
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

int Convert() {
  const auto console = platform::OpenHostConsole();
  Screen screen{ScreenCanvas{}, *console};
  OpenFileTable files;
  try {
    RunConversion(screen, files);
  } catch (const ZarnError& error) {
    return ReportFatalError(error, screen, files);
  } catch (const std::bad_alloc&) {
    return ReportFatalError(ZarnError{ErrorNumber::OutOfMemory, PlaceOf(CallSite::current())},
                            screen, files);
  }
  return kExitNormal;
}

}  // namespace

int RunProgram(std::span<const char* const> arguments, std::string_view version) {
  platform::OpenMissingStandardStreams();
  platform::SetUpProcessSignals();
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
