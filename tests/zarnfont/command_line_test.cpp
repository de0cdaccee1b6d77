// The command line: help, version, and a one-line reason with status 2 for anything wrong.
#include <gtest/gtest.h>

#include "zarnfont/zarnfont_run.h"

namespace zarn {
namespace {

using testing::Lines;
using testing::RunZarnfont;
using testing::TempDir;

// Each command's help gives its own exit statuses; the program's help says where they are.
TEST(ZarnfontCommandLine, HelpListsTheCommandsAndEachCommandItsStatuses) {
  const TempDir dir;
  const auto result = RunZarnfont(dir.path(), {"--help"});
  EXPECT_EQ(result.exitStatus, 0);
  // The pattern is a line break, two spaces, the name and a space, such as "\n  info ", so a
  // command counts only where it begins an indented line, not where its name turns up in running
  // text.
  for (const char* command : {"info", "show", "check", "extract", "export", "prepare"}) {
    EXPECT_NE(result.standardOutput.find(std::string("\n  ") + command + " "), std::string::npos)
        << command;
    const auto help = RunZarnfont(dir.path(), {"help", command});
    EXPECT_EQ(help.exitStatus, 0) << command;
    EXPECT_NE(help.standardOutput.find("\nExit status: 0 "), std::string::npos)
        << command << "\n"
        << help.standardOutput;
  }
  // This looks again at the program's own --help from before the loop: the statuses must stay out
  // of it and be found through the pointer checked next.
  EXPECT_EQ(result.standardOutput.find("Exit status"), std::string::npos) << result.standardOutput;
  EXPECT_NE(result.standardOutput.find("zarnfont help COMMAND gives the options of COMMAND and its "
                                       "exit statuses"),
            std::string::npos);
  const auto check = RunZarnfont(dir.path(), {"check", "--help"});
  EXPECT_EQ(check.exitStatus, 0);
  EXPECT_NE(check.standardOutput.find("the error's number"), std::string::npos);
  EXPECT_EQ(RunZarnfont(dir.path(), {"--version"}).standardOutput, "zarnfont 1.0.0\n");
}

// As other programs with commands answer: the help alone, "help" and "help COMMAND" give what
// --help gives, and --version after a command is the version.
TEST(ZarnfontCommandLine, HelpAndVersionAnswerInEveryForm) {
  const TempDir dir;
  const std::string help = RunZarnfont(dir.path(), {"--help"}).standardOutput;
  const std::string checkHelp = RunZarnfont(dir.path(), {"check", "--help"}).standardOutput;
  // If both texts were the same, a "help check" that answered with the program's help would still
  // pass, so the test stops here unless they differ.
  ASSERT_NE(help, checkHelp);
  struct Asked {
    std::vector<std::string> arguments;
    std::string answer;
  };
  // The last case has an operand that this test never creates: --version has to answer before the
  // operand is looked up.
  const std::vector<Asked> cases = {
      {{}, help},
      {{"help"}, help},
      {{"help", "check"}, checkHelp},
      {{"info", "--version"}, "zarnfont 1.0.0\n"},
      {{"export", "--version"}, "zarnfont 1.0.0\n"},  // its --png is not asked for
      {{"check", "nowhere", "--version"}, "zarnfont 1.0.0\n"},
  };
  for (const Asked& asked : cases) {
    // The bare call has no first argument, so arguments[0] may be read only after the empty check.
    const std::string shown = asked.arguments.empty() ? "(bare)" : asked.arguments[0];
    const auto result = RunZarnfont(dir.path(), asked.arguments);
    EXPECT_EQ(result.exitStatus, 0) << shown << ": " << result.standardError;
    EXPECT_EQ(result.standardOutput, asked.answer) << shown;
  }
}

// Each case is wrong in its arguments alone, and the expected ending tells which help the error
// must point to: the list of commands when no valid command was recognised or help itself was
// misused, otherwise the options of the command given.
TEST(ZarnfontCommandLine, MistakesGiveOneLineAndStatusTwo) {
  const TempDir dir;
  // A mistake in a command's arguments points to that command's help.
  const std::string commands = " (zarnfont --help lists the commands)\n";
  const std::string exportHelp = " (zarnfont help export lists its options)\n";
  // The scale 010 is refused for its value, not for its leading zero: the export tests accept 08
  // as 8. A reader that took 010 as octal would get 8, a valid scale, and this case would then
  // fail.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"frobnicate"}, commands},
      {{"help", "frobnicate"}, commands},
      {{"help", "info", "show"}, commands},
      {{"--bogus"}, commands},
      {{"info", "--bogus"}, " (zarnfont help info lists its options)\n"},
      {{"export", "ZarnBig.fnt"}, exportHelp},  // no --png
      {{"export", "--png", "x.png", "--scale", "0"}, exportHelp},
      {{"export", "--png", "x.png", "--scale", "010"}, exportHelp},  // ten, never octal eight
      {{"export", "--png", "x.png", "--scale", "0x3"}, exportHelp},
      {{"export", "--png", "x.png", "--scale", "+3"}, exportHelp},
      {{"export", "--png", "ZarnBig.fnt"}, exportHelp},
      {{"export", "--png", "x.png", "--aspect", "round"}, exportHelp},
      {{"check", "a", "b"}, " (zarnfont help check lists its options)\n"},
      {{"prepare", "--lit", "grey", "a.png"}, " (zarnfont help prepare lists its options)\n"},
  };
  for (const auto& [arguments, pointer] : cases) {
    const auto result = RunZarnfont(dir.path(), arguments);
    const std::string shown = arguments[0];
    EXPECT_EQ(result.exitStatus, 2) << shown;
    EXPECT_EQ(result.standardOutput, "") << shown;
    EXPECT_EQ(Lines(result.standardError).size(), 1u) << shown << ": " << result.standardError;
    // Searching backwards from position 0 can match only at position 0, so this is a test for the
    // prefix. Together with the line count and the ending it fixes the form of the message and
    // leaves the wording of the reason free.
    EXPECT_EQ(result.standardError.rfind("zarnfont: ", 0), 0u) << result.standardError;
    EXPECT_TRUE(result.standardError.ends_with(pointer)) << shown << ": " << result.standardError;
  }
  // Most export cases name x.png as their picture, so one check after the loop shows that none of
  // them got as far as creating it.
  EXPECT_FALSE(std::filesystem::exists(dir / "x.png"));
}

}  // namespace
}  // namespace zarn
