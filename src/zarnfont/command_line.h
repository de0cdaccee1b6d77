// zarnfont's command line: each command's syntax and help beside its runner, read by one small
// parser. The runners themselves take plain structs, so that a caller with no command line
// (tests, another front end) calls them directly.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarn::zarnfont {

struct OptionSyntax {
  std::string_view name;       // "--into"
  std::string_view valueName;  // "DIR"; empty for a flag
  std::string_view help;
};

inline constexpr std::size_t kAnyCount = std::numeric_limits<std::size_t>::max();

// What a command line holds once read: nothing in it is checked beyond its form.
struct ParsedArguments {
  std::vector<std::string> positionals;
  std::vector<std::pair<std::string_view, std::string>> values;  // option, value; in order
  std::vector<std::string_view> flags;
};

// The exit statuses of a command that has no others.
inline constexpr char kCommonStatuses[] =
    "Exit status: 0 on success, 1 when a file could not be read or written (with a line on\n"
    "standard error that says why), 2 for a bad command or option, the error's number when an\n"
    "error ends zarnfont itself (7, Out of memory).";

struct Command {
  std::string_view name = {};
  std::string_view summary = {};     // one line, for the list of commands
  std::string_view positional = {};  // "FILE", or empty for none
  std::string_view positionalHelp = {};
  std::size_t leastPositionals = 0;
  std::size_t mostPositionals = 1;
  std::span<const OptionSyntax> options = {};
  std::string_view footer = {};
  std::string_view statuses = kCommonStatuses;  // the help's last paragraph
  // Checks the values, fills the runner's struct and runs it: a status.
  int (*run)(const ParsedArguments& arguments) = nullptr;
};

enum class Asked { Run, Help, Version };

// Reads a command's arguments (after its name). --help, -h and --version anywhere before "--"
// ask for that alone; otherwise a reason is returned when the form is wrong.
std::optional<std::string> ParseArguments(const Command& command,
                                          std::span<const std::string> arguments,
                                          ParsedArguments& parsed, Asked& asked);

// The help of one command, or of the program with its list of commands.
std::string CommandHelp(const Command& command);
std::string ProgramHelp(std::string_view summary, std::span<const Command* const> commands,
                        std::string_view footer);

// The last value given to an option, if any.
std::optional<std::string_view> ValueOf(const ParsedArguments& parsed, std::string_view option);
bool FlagGiven(const ParsedArguments& parsed, std::string_view option);

// Decimal digits only, from least to most: "010" is ten, never octal, and "0x3" no number.
std::optional<std::string> ReadNumber(std::string_view option, std::string_view text, int least,
                                      int most, int& number);
// The index of text among the choices.
std::optional<std::string> ReadChoice(std::string_view option, std::string_view text,
                                      std::span<const std::string_view> choices,
                                      std::size_t& index);

// A mistake in the command line: one line that says where the help is (the command's own,
// when the mistake is in a command's arguments), and status 2.
int BadUsage(std::string_view reason, std::string_view command = {});

}  // namespace zarn::zarnfont
