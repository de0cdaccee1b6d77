// The parser behind every command: the forms of options and positionals, and its reasons.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "zarnfont/command_line.h"
#include "zarnfont/prepare_command.h"

namespace zarn::zarnfont {
namespace {

// The second string names the option's value and appears in "--into: DIR is missing"; an empty one
// marks a flag, for which "--force=yes" is an error.
constexpr OptionSyntax kOptions[] = {{"--into", "DIR", "where"}, {"--force", "", "replace"}};
const Command kTwoFiles = {
    .name = "try", .positional = "FILE", .mostPositionals = 2, .options = kOptions};

// The defaults let a row stop after the last field it needs. For into, an absent option (nullopt)
// differs from an empty value (""), as "--into=" shows.
struct ParseCase {
  std::vector<std::string> arguments;
  std::string problem = {};  // empty when the line is good
  std::vector<std::string> positionals = {};
  std::optional<std::string> into = {};
  bool force = false;
  Asked asked = Asked::Run;
};

// The rows also fix the order of reading: "--help" before "--bogus" wins because reading stops
// there, "--into=d=e" is split at its first "=", and after "--" even "--help" is a positional.
TEST(CommandLineParse, ReadsEachFormAndSaysWhatIsWrong) {
  const std::vector<ParseCase> cases = {
      {{"a", "--into", "d", "--force"}, "", {"a"}, "d", true},
      {{"--into=d=e", "b"}, "", {"b"}, "d=e"},
      {{"--into=", "b"}, "", {"b"}, ""},
      {{"--into", "x", "--into", "y"}, "", {}, "y"},  // the last one counts
      {{"--into", "--force"}, "", {}, "--force"},     // a value may look like an option
      {{"--", "--force", "-"}, "", {"--force", "-"}},
      {{"-", "--", "--help"}, "", {"-", "--help"}},
      {{"a", "--help", "--bogus"}, "", {}, std::nullopt, false, Asked::Help},
      {{"-h"}, "", {}, std::nullopt, false, Asked::Help},
      {{"x", "y", "--version"}, "", {}, std::nullopt, false, Asked::Version},
      {{"a", "b", "c"}, "The following argument was not expected: c"},
      {{"--bogus"}, "The following argument was not expected: --bogus"},
      {{"-f"}, "The following argument was not expected: -f"},
      {{"--force=yes"}, "--force takes no value"},
      {{"a", "--into"}, "--into: DIR is missing"},
  };
  for (const ParseCase& c : cases) {
    const std::string shown = ::testing::PrintToString(c.arguments);
    // Made anew for each row, so that values from one line cannot show up in the next.
    ParsedArguments parsed;
    Asked asked = Asked::Run;
    const auto problem = ParseArguments(kTwoFiles, c.arguments, parsed, asked);
    EXPECT_EQ(problem.value_or(""), c.problem) << shown;
    EXPECT_EQ(asked, c.asked) << shown;
    // After an error or a request for help or the version, what parsed holds is not part of the
    // contract tested here.
    if (c.problem.empty() && c.asked == Asked::Run) {
      EXPECT_EQ(parsed.positionals, c.positionals) << shown;
      EXPECT_EQ(ValueOf(parsed, "--into"), c.into) << shown;
      EXPECT_EQ(FlagGiven(parsed, "--force"), c.force) << shown;
    }
  }
  // A copy, since kTwoFiles is const and its other rows accept no positionals at all. "--force"
  // alone must not count as the FILE.
  Command needsOne = kTwoFiles;
  needsOne.leastPositionals = 1;
  ParsedArguments parsed;
  Asked asked = Asked::Run;
  EXPECT_EQ(ParseArguments(needsOne, std::vector<std::string>{"--force"}, parsed, asked),
            "FILE is required");
}

// The limits 0 and 100 are both allowed. "010" is 10, not octal 8, and leading zeros do not make a
// long text overflow.
TEST(CommandLineParse, NumbersAreDecimalAndInRange) {
  struct NumberCase {
    std::string text;
    std::optional<int> number;  // none: refused
  };
  const std::vector<NumberCase> cases = {
      {"0", 0},
      {"007", 7},
      {"010", 10},
      {"100", 100},
      {"101", {}},
      {"0x3", {}},
      {"+3", {}},
      {"-1", {}},
      {"", {}},
      {"1.5", {}},
      {" 3", {}},
      {"99999999999999999999", {}},
      {"0000000000050", 50},
  };
  for (const NumberCase& c : cases) {
    // -7 lies outside the range, so a call that reports success without storing a number is
    // noticed.
    int number = -7;
    const auto problem = ReadNumber("--n", c.text, 0, 100, number);
    EXPECT_EQ(!problem, c.number.has_value()) << c.text << ": " << problem.value_or("");
    if (c.number) {
      EXPECT_EQ(number, *c.number) << c.text;
    }
  }
}

}  // namespace
// --sheet COLUMNSxROWS is read by hand as "%2u%c%2u%c" reads it; the scanf reading here is the
// one it replaced, kept as the reference for the forms around the edges.
TEST(CommandLineParse, SheetGridReadsAsTheScanfFormDid) {
  using namespace std::string_literals;
  // The s suffix keeps bytes after a NUL in the string. sscanf stops at that NUL, so "4x3\0zz"
  // counts as 4x3 and is accepted.
  const std::string cases[] = {
      "4x3",   "4X3",     "12x1",  "1x99", "03x04", "99x1",    "10x10",   "9x11",     "0x3",
      "3x0",   "003x4",   "4x003", "4x",   "x3",    "4x3x",    "4x3 ",    " 4x3",     "\t4x3",
      "4x\t3", "\n4x\n3", "4x3\n", "+4x3", "4x-3",  "4*3",     "4by3",    "4x3\0zz"s, "",
      "\0"s,   "123x1",   "4xx3",  "4x3.", "a4x3",  "4x3\x80", "4\x80x3", "１x2",
  };
  for (const std::string& text : cases) {
    unsigned columns = 0;
    unsigned rows = 0;
    char x = 0;
    char rest = 0;
    // A result of 3 means the fourth item found nothing left to read: "4x003" reads 4, x, 00 and
    // then a spare 3, giving 4. %2u skips leading white space and takes signs, so blanks and signs
    // are excluded separately, while "4x\t3" passes. The product limit lets 9x11 (99) through and
    // refuses 10x10.
    const bool scanned = std::sscanf(text.c_str(), "%2u%c%2u%c", &columns, &x, &rows, &rest) == 3 &&
                         (x == 'x' || x == 'X') && text.find_first_of("+- ") == std::string::npos &&
                         columns != 0 && rows != 0 && columns * rows <= 99;
    SheetGrid grid;
    EXPECT_EQ(ParseSheetGrid(text, grid), scanned) << '"' << text << '"';
    // The grid is compared only for accepted texts; its content after a refusal is left open.
    if (scanned) {
      EXPECT_EQ(grid.columns, columns) << text;
      EXPECT_EQ(grid.rows, rows) << text;
    }
  }
}

}  // namespace zarn::zarnfont
