/*
 * Runs the real program with arguments and checks what a user or a script sees: the exit status,
 * the exact text and the stream it goes to. Each test uses a fresh directory and counts its
 * entries at the end, because an argument, good or bad, must not start a conversion. Where an icon
 * is present, a conversion would add font files and raise the count.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "errors/error.h"
#include "support/bmp_builder.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace zarn {
namespace {

using testing::ProcessOptions;
using testing::RunProgram;
using testing::TempDir;

ProcessOptions WithArguments(std::vector<std::string> arguments) {
  ProcessOptions options;
  options.arguments = std::move(arguments);
  return options;
}

std::size_t EntryCount(const TempDir& dir) {
  const auto entries = std::filesystem::directory_iterator(dir.path());
  // Counts every kind of entry, but does not look inside subdirectories.
  return static_cast<std::size_t>(std::distance(entries, std::filesystem::directory_iterator()));
}

TEST(CommandLine, HelpAndVersionGoToStandardOutputAndConvertNothing) {
  TempDir dir;
  testing::WriteFile(dir / "icon.bmp", testing::BuildIconBmp(testing::DistinctPicture(1)));
  const auto help = RunProgram(dir.path(), WithArguments({"--help"}));
  EXPECT_EQ(help.exitStatus, 0);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(help.standardOutput.rfind("Usage: bmpzarn", 0), 0u) << help.standardOutput;
  // A user who reads only this learns of the companion.
  EXPECT_NE(help.standardOutput.find("\nzarnfont check shows what a run would do"),
            std::string::npos)
      << help.standardOutput;
  EXPECT_EQ(help.standardError, "");
  const auto version = RunProgram(dir.path(), WithArguments({"--version"}));
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_EQ(version.standardOutput, "bmpzarn 1.0.0\n");
  // The one entry is the icon, so neither run wrote a font file beside it.
  EXPECT_EQ(EntryCount(dir), 1u);
}

// -h is --help; the help names every exit status: each error number with its text, and the
// statuses after a signal.
TEST(CommandLine, ShortHelpIsTheHelpAndItListsEveryExitStatus) {
  TempDir dir;
  const auto help = RunProgram(dir.path(), WithArguments({"--help"}));
  const auto shortHelp = RunProgram(dir.path(), WithArguments({"-h"}));
  EXPECT_EQ(shortHelp.exitStatus, 0);
  EXPECT_EQ(shortHelp.standardOutput, help.standardOutput);
  const std::string& text = help.standardOutput;
  for (const std::string_view status : {"  0  ", "  2  ", "  128 + n  "}) {
    EXPECT_NE(text.find(status), std::string::npos) << status;
  }
  // The loop asks the program's own error table, so an error added there without a help entry
  // fails here. Numbers with no text of their own are passed over.
  for (int number = 1; number < 256; ++number) {
    const std::string_view errorText = ErrorText(static_cast<ErrorNumber>(number));
    // Numbers are aligned to two columns: 5 is looked for as " 5 " and 75 as "75 ", each followed
    // by the text.
    if (errorText != "Unprintable error") {
      const std::string entry =
          (number < 10 ? " " : "") + std::to_string(number) + " " + std::string(errorText);
      EXPECT_NE(text.find(entry), std::string::npos) << entry;
    }
  }
  EXPECT_EQ(EntryCount(dir), 0u);
}

TEST(CommandLine, ABadArgumentIsNamedQuotedThenTheUsageLineStatus2AndNoFileTouched) {
  TempDir dir;
  testing::WriteFile(dir / "icon.bmp", testing::BuildIconBmp(testing::DistinctPicture(1)));
  constexpr std::string_view kUsage = "usage: bmpzarn [-h | --help | --version]\n";
  // Begins with the closing quote, so a problem only has to open one. The empty argument then
  // shows as a pair of quotes with nothing between them.
  constexpr std::string_view kNoFiles = "' (it converts the *.bmp files of the current directory)";
  struct Case {
    std::vector<std::string> arguments;
    std::string problem;
  };
  // With two arguments the second is the one complained about, even where it would be a valid
  // option alone, as with --version after --help.
  for (const Case& c : std::vector<Case>{
           {{"-x"}, "unknown option '-x'"},
           {{"--verbose"}, "unknown option '--verbose'"},
           {{"icon.bmp"}, "unexpected argument 'icon.bmp" + std::string(kNoFiles)},
           {{""}, "unexpected argument '" + std::string(kNoFiles)},
           {{"-"}, "unexpected argument '-" + std::string(kNoFiles)},
           {{"--help", "--version"}, "unexpected argument '--version' after '--help'"},
           {{"-h", "x"}, "unexpected argument 'x' after '-h'"},
           {{"--version", "extra"}, "unexpected argument 'extra' after '--version'"},
           {{"-\x1b[2J"}, "unknown option '-\\x1B[2J'"},  // shown, never sent to the terminal
       }) {
    SCOPED_TRACE(c.problem);
    const auto result = RunProgram(dir.path(), WithArguments(c.arguments));
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(result.standardError, "bmpzarn: " + c.problem + "\n" + std::string(kUsage));
  }
  // Checked once after all the runs, since a font file left by one of them would still be there.
  EXPECT_EQ(EntryCount(dir), 1u);
}

}  // namespace
}  // namespace zarn
