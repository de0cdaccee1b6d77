/*
 * Reads a command's words against its Command entry and builds the help text from that same entry.
 * ParseArguments checks only the form and sorts the words into positionals, values and flags; a
 * command's run function then picks them out with ValueOf and FlagGiven and checks them with
 * ReadNumber and ReadChoice. Those that can fail return the reason as text, and an empty optional
 * means success. BadUsage turns such a reason into a complaint and an exit status. The option
 * names in ParsedArguments are views into the Command's table, which must outlive them.
 */
#include "zarnfont/command_line.h"

#include <algorithm>

#include "fileio/printable_text.h"
#include "zarnfont/font_input.h"

namespace zarn::zarnfont {

namespace {

constexpr std::size_t kHelpColumn = 30;

bool IsHelp(std::string_view argument) {
  return argument == "--help" || argument == "-h";
}

// Only the full name matches, with no abbreviations. The result points into the command's table
// and is null for an unknown option.
const OptionSyntax* OptionNamed(const Command& command, std::string_view name) {
  for (const OptionSyntax& option : command.options) {
    if (option.name == name) {
      return &option;
    }
  }
  return nullptr;
}

// "  NAME" and its help in the help column, or on the next line when NAME reaches it.
std::string HelpLine(std::string_view name, std::string_view help) {
  std::string line = "  " + std::string(name);
  // The two leading blanks count. A name of 27 characters makes 29 and leaves one blank before the
  // help; one of 28 reaches column 30 and pushes the help to the next line.
  if (line.size() >= kHelpColumn) {
    line += "\n";
    line.append(kHelpColumn, ' ');
  } else {
    line.append(kHelpColumn - line.size(), ' ');
  }
  return line + std::string(help) + "\n";
}

// Brackets mean that it may be left out, dots that it may repeat: FILE with at least 0 and any
// number allowed becomes "[FILE...]".
std::string PositionalUsage(const Command& command) {
  std::string usage(command.positional);
  if (command.mostPositionals > 1) {
    usage += "...";
  }
  return command.leastPositionals == 0 ? "[" + usage + "]" : usage;
}

// The lines before it end in a newline, so the leading one here makes a blank line between
// paragraphs.
std::string Footer(std::string_view footer) {
  return footer.empty() ? std::string() : "\n" + std::string(footer) + "\n";
}

constexpr char kHelpOption[] = "Print this help message and exit";
constexpr char kVersionOption[] = "Display program version information and exit";

}  // namespace

// parsed is added to, not cleared, and its size is held against the limit on positionals, so it
// should start empty. After an error it may be partly filled.
std::optional<std::string> ParseArguments(const Command& command,
                                          std::span<const std::string> arguments,
                                          ParsedArguments& parsed, Asked& asked) {
  asked = Asked::Run;
  // A pass of its own, so that help is given even when another word is wrong: "--bogus --help"
  // asks for help. The first request found wins. An option's value is not told apart here, so
  // "--into --help" asks for help too.
  for (const std::string& argument : arguments) {
    if (argument == "--") {
      break;
    }
    if (IsHelp(argument) || argument == "--version") {
      asked = IsHelp(argument) ? Asked::Help : Asked::Version;
      return std::nullopt;
    }
  }
  bool optionsEnd = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Only the first "--" is dropped; a second one is taken as a positional.
    if (!optionsEnd && argument == "--") {
      optionsEnd = true;
      continue;
    }
    // An empty word and a lone "-" are positionals. Any longer word that starts with a dash must
    // be a known option, so a file named "-a.fnt" has to follow "--".
    if (optionsEnd || argument.size() < 2 || argument[0] != '-') {
      if (parsed.positionals.size() == command.mostPositionals) {
        return "The following argument was not expected: " + argument;
      }
      parsed.positionals.push_back(argument);
      continue;
    }
    const std::size_t equals = argument.find('=');
    // Without an equals sign, equals is npos and the whole word is the name.
    const std::string_view name = std::string_view(argument).substr(0, equals);
    const OptionSyntax* option = argument.starts_with("--") ? OptionNamed(command, name) : nullptr;
    if (option == nullptr) {
      return "The following argument was not expected: " + argument;
    }
    if (option->valueName.empty()) {
      if (equals != std::string::npos) {
        return std::string(name) + " takes no value";
      }
      // The table's name is stored, not the view into the argument, so flags does not depend on
      // the argument list staying alive.
      parsed.flags.push_back(option->name);
    } else if (equals != std::string::npos) {
      // Cut at the first equals sign only: "--png=a=b.png" gives "a=b.png". "--png=" gives an
      // empty value, which passes here and is left to the command.
      parsed.values.emplace_back(option->name, argument.substr(equals + 1));
    } else if (i + 1 < arguments.size()) {
      // The next word is the value whatever it looks like: "--png --force" names a picture
      // "--force". Moving i past it keeps it from being read again as an option.
      parsed.values.emplace_back(option->name, arguments[++i]);
    } else {
      return std::string(name) + ": " + std::string(option->valueName) + " is missing";
    }
  }
  if (parsed.positionals.size() < command.leastPositionals) {
    return std::string(command.positional) + " is required";
  }
  return std::nullopt;
}

std::string CommandHelp(const Command& command) {
  std::string help = std::string(command.summary) + "\nUsage: zarnfont " +
                     std::string(command.name) + " [OPTIONS]";
  if (!command.positional.empty()) {
    // This branch ends the usage line itself, hence the lone newline in the other one. For export
    // the line reads "Usage: zarnfont export [OPTIONS] [FILE...]".
    help += " " + PositionalUsage(command) + "\n\nPositionals:\n" +
            HelpLine(PositionalUsage(command), command.positionalHelp);
  } else {
    help += "\n";
  }
  help += "\nOptions:\n" + HelpLine("-h,--help", kHelpOption);
  for (const OptionSyntax& option : command.options) {
    const std::string name = option.valueName.empty()
                                 ? std::string(option.name)
                                 : std::string(option.name) + " " + std::string(option.valueName);
    help += HelpLine(name, option.help);
  }
  return help + HelpLine("--version", kVersionOption) + Footer(command.footer) +
         Footer(command.statuses);
}

// The commands are listed in the order given, and none of the pointers may be null.
std::string ProgramHelp(std::string_view summary, std::span<const Command* const> commands,
                        std::string_view footer) {
  std::string help = std::string(summary) + "\nUsage: zarnfont [OPTIONS] [COMMAND]\n\nOptions:\n" +
                     HelpLine("-h,--help", kHelpOption) + HelpLine("--version", kVersionOption) +
                     "\nCommands:\n";
  for (const Command* command : commands) {
    help += HelpLine(command->name, command->summary);
  }
  return help + Footer(footer);
}

// Searched from the back, so "--scale 2 --scale 5" gives 5. The view points into parsed and lasts
// only as long as the value there is unchanged.
std::optional<std::string_view> ValueOf(const ParsedArguments& parsed, std::string_view option) {
  for (auto given = parsed.values.rbegin(); given != parsed.values.rend(); ++given) {
    if (given->first == option) {
      return given->second;
    }
  }
  return std::nullopt;
}

bool FlagGiven(const ParsedArguments& parsed, std::string_view option) {
  return std::find(parsed.flags.begin(), parsed.flags.end(), option) != parsed.flags.end();
}

// number is set only on success, so a caller's default survives a mistake. Signs and blanks are
// refused along with letters. Leading zeros are dropped but one digit is always kept: "010"
// becomes "10" and "000" becomes "0".
std::optional<std::string> ReadNumber(std::string_view option, std::string_view text, int least,
                                      int most, int& number) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::string(option) + ": a decimal number is expected";
  }
  // Past the leading zeros, more digits than the largest has is out of range anyway.
  const std::string_view digits =
      text.substr(std::min(text.find_first_not_of('0'), text.size() - 1));
  long value = 0;
  for (const char digit : digits.substr(0, 10)) {
    value = value * 10 + (digit - '0');
  }
  // Both bounds are allowed. For --scale with 1 to 8, "009" is reported as "--scale: 9 not in
  // range 1 to 8".
  if (digits.size() > 10 || value < least || value > most) {
    return std::string(option) + ": " + std::string(digits) + " not in range " +
           std::to_string(least) + " to " + std::to_string(most);
  }
  number = static_cast<int>(value);
  return std::nullopt;
}

// The match is exact, letter case included, and index is left alone when nothing matches. "wide"
// for --aspect gives "--aspect: wide not in {square,screen}".
std::optional<std::string> ReadChoice(std::string_view option, std::string_view text,
                                      std::span<const std::string_view> choices,
                                      std::size_t& index) {
  const auto found = std::find(choices.begin(), choices.end(), text);
  if (found != choices.end()) {
    index = static_cast<std::size_t>(found - choices.begin());
    return std::nullopt;
  }
  std::string listed;
  for (const std::string_view choice : choices) {
    listed += (listed.empty() ? "" : ",") + std::string(choice);
  }
  return std::string(option) + ": " + std::string(text) + " not in {" + listed + "}";
}

// reason may quote what the user typed, so it goes through PrintableText first. The status is
// returned so that a caller can end with this call.
int BadUsage(std::string_view reason, std::string_view command) {
  Complain(PrintableText(reason) +
           (command.empty() ? std::string(" (zarnfont --help lists the commands)")
                            : " (zarnfont help " + std::string(command) + " lists its options)"));
  return kExitBadUsage;
}

}  // namespace zarn::zarnfont
