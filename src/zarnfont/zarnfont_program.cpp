/*
 * Turns a command line into the run of one command and an exit status. RunZarnfont prepares the
 * process, then Run answers the program-wide options itself or finds the command named by the
 * first argument, has the rest parsed for it and calls its run function. The status passes through
 * FinishOutput on the way out. A ZarnError or a failed allocation thrown anywhere below the try
 * block becomes one line on standard error, with the error's number as the status.
 */
#include "zarnfont/zarnfont_program.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "errors/error.h"
#include "fileio/printable_text.h"
#include "platform/process/memory_reserve.h"
#include "platform/process/signals.h"
#include "platform/streams/standard_streams.h"
#include "zarnfont/check_command.h"
#include "zarnfont/command_line.h"
#include "zarnfont/export_command.h"
#include "zarnfont/extract_command.h"
#include "zarnfont/font_input.h"
#include "zarnfont/info_command.h"
#include "zarnfont/prepare_command.h"
#include "zarnfont/show_command.h"

namespace {

using namespace zarn::zarnfont;
using zarn::PrintableText;

constexpr char kSummary[] =
    "See, check, extract and export what bmpzarn's icon fonts hold, and prepare icons.";

constexpr char kProgramFooter[] =
    "zarnfont help COMMAND gives the options of COMMAND and its exit statuses.";

// Declared ahead because of a circle: kHelpCommand points to RunHelp, RunHelp searches kCommands,
// and kCommands holds kHelpCommand.
int RunHelp(const ParsedArguments& arguments);

const Command kHelpCommand = {
    .name = "help",
    .summary = "This help, or the help of COMMAND",
    .positional = "COMMAND",
    .positionalHelp = "the command to explain",
    .run = RunHelp,
};

// The commands, in the order the help lists them.
constexpr const Command* kCommands[] = {&kInfoCommand,    &kShowCommand,   &kCheckCommand,
                                        &kExtractCommand, &kExportCommand, &kPrepareCommand,
                                        &kHelpCommand};

// The name must match in full and in case. Returns null when no command has it, which callers must
// test before use.
const Command* CommandNamed(std::string_view name) {
  for (const Command* command : kCommands) {
    if (command->name == name) {
      return command;
    }
  }
  return nullptr;
}

// Returns the status as well as complaining, so that callers can end with its result.
int UnknownCommand(std::string_view name) {
  Complain("unknown command \"" + PrintableText(name) + "\" (zarnfont --help lists the commands)");
  return kExitBadUsage;
}

int SayProgramHelp() {
  return Say(ProgramHelp(kSummary, kCommands, kProgramFooter)) ? kExitOk : kExitProblem;
}

int SayVersion(std::string_view version) {
  return Say("zarnfont " + std::string(version) + "\n") ? kExitOk : kExitProblem;
}

// zarnfont help [COMMAND]: the help of the command, or of zarnfont itself.
int RunHelp(const ParsedArguments& arguments) {
  if (arguments.positionals.empty()) {
    return SayProgramHelp();
  }
  const Command* topic = CommandNamed(arguments.positionals.front());
  if (topic == nullptr) {
    return UnknownCommand(arguments.positionals.front());
  }
  return Say(CommandHelp(*topic)) ? kExitOk : kExitProblem;
}

// The one end of a raised error: its text on one line, and its number as the status, as bmpzarn
// ends. The line is built in a buffer of its own, as there may be no memory left.
int EndWithError(zarn::ErrorNumber number) {
  // The text is passed with its length, as a string_view need not end in a null character.
  const std::string_view text = zarn::ErrorText(number);
  std::array<char, 64> line;
  const int length = std::snprintf(line.data(), line.size(), "zarnfont: %.*s\n",
                                   static_cast<int>(text.size()), text.data());
  // snprintf returns the length the full line would have had, which may exceed the buffer, so it
  // is held to the 63 characters that can be there. The prefix takes 10 and the line end 1, so a
  // text of up to 52 fits whole. The 2 is the descriptor of standard error.
  zarn::platform::WriteAllOrGiveUp(
      2, std::string_view(line.data(), std::min<std::size_t>(length, line.size() - 1)));
  return static_cast<int>(number);
}

int Run(std::span<const char* const> argv, std::string_view version) {
  // Leaves out the program name; the min keeps the start from passing the end when argv is empty.
  const std::vector<std::string> arguments(argv.begin() + std::min<std::size_t>(argv.size(), 1),
                                           argv.end());
  // Only the first argument is looked at here. In "show --help" the option is left to
  // ParseArguments, which answers through asked.
  if (arguments.empty() || arguments.front() == "--help" || arguments.front() == "-h") {
    return SayProgramHelp();
  }
  if (arguments.front() == "--version") {
    return SayVersion(version);
  }
  // Tested before the lookup, so that a mistyped option is reported as an argument and not as an
  // unknown command. An empty argument passes this test and ends as an unknown command.
  if (arguments.front().starts_with("-")) {
    return BadUsage("The following argument was not expected: " + arguments.front());
  }
  const Command* command = CommandNamed(arguments.front());
  if (command == nullptr) {
    return UnknownCommand(arguments.front());
  }
  ParsedArguments parsed;
  Asked asked = Asked::Run;
  const auto problem = ParseArguments(*command, std::span(arguments).subspan(1), parsed, asked);
  // asked is looked at before problem, so a request for help or the version is answered even if a
  // problem came back with it.
  if (asked == Asked::Help) {
    return Say(CommandHelp(*command)) ? kExitOk : kExitProblem;
  }
  if (asked == Asked::Version) {
    return SayVersion(version);
  }
  if (problem) {
    // help's own mistakes point to the list of commands, not to "help help".
    return BadUsage(*problem, command == &kHelpCommand ? std::string_view() : command->name);
  }
  return command->run(parsed);
}

}  // namespace

namespace zarn::zarnfont {

// Every raised error, and every allocation that fails, ends here.
int RunZarnfont(std::span<const char* const> arguments, std::string_view version) {
  // Comes before anything that may open a file: on POSIX a new file takes the lowest free
  // descriptor, which could otherwise be one of the standard three.
  zarn::platform::OpenMissingStandardStreams();
  zarn::platform::SetUpProcessSignals();
  if (!zarn::platform::HoldMemoryReserve()) {
    return EndWithError(zarn::ErrorNumber::OutOfMemory);
  }
  try {
    // FinishOutput is called inside the try block, so an error raised while it runs ends in the
    // same handlers as one from the command.
    return FinishOutput(Run(arguments, version));
  } catch (const zarn::ZarnError& error) {
    return EndWithError(error.number);
  } catch (const std::bad_alloc&) {
    return EndWithError(zarn::ErrorNumber::OutOfMemory);
  }
}

}  // namespace zarn::zarnfont
