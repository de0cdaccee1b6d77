// The account left on the user's screen: its lines, and names that must not reach the terminal
// as control sequences.
#include "app/run_account_text.h"

#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace zarn {
namespace {

// A refused icon still takes its slot: the second one has its reason in the third field and is
// listed as slot 2. An empty third field means no "refused:" part. The DOS name is filled up to
// twelve characters, so A.BMP gets seven blanks plus the two that separate the columns, and
// FOLDER~1.BMP just the two.
TEST(RunAccountText, NamesEachSlotThenTheOutcome) {
  RunAccount account;
  account.icons = {{"A.BMP", "a.bmp", {}},
                   {"FOLDER~1.BMP", "folder-closed.bmp", "I can only load BMP files."}};
  account.outcome = RunOutcome::Done;
  EXPECT_EQ(FormatRunAccount(account, "/home/me/icons"),
            "slot  1  A.BMP         a.bmp\n"
            "slot  2  FOLDER~1.BMP  folder-closed.bmp  refused: I can only load BMP files.\n"
            "--Done--  ZarnBig.fnt and ZarnSmal.fnt written in /home/me/icons\n");

  // A fresh account, so that the two icons above cannot show up in the second text.
  account = RunAccount{};
  account.outcome = RunOutcome::NoIcons;
  // With no directory to name, the line speaks of the current one.
  EXPECT_EQ(FormatRunAccount(account, std::nullopt),
            "I couldent find any Icons!  No *.bmp file in the current directory; nothing "
            "written.\n");
}

TEST(RunAccountText, AnIconPastTheTwelfthSlotHasNoSlotAndTheFatalLineSaysWhere) {
  RunAccount account;
  // Names run from I10.BMP to I22.BMP: the twelfth icon is I21.BMP (i = 11), the thirteenth
  // I22.BMP (i = 12).
  for (int i = 0; i < 13; ++i) {
    account.icons.push_back({"I" + std::to_string(10 + i) + ".BMP", "x", {}});
  }
  account.outcome = RunOutcome::Fatal;
  account.errorText = "Illegal function call";
  const std::string text = FormatRunAccount(account, "/d");
  EXPECT_NE(text.find("slot 12  I21.BMP       x\n"), std::string::npos) << text;
  // The leading line break pins "no slot" to the start of a line, and the joined text lets nothing
  // stand between the icon without a slot and the fatal line.
  EXPECT_NE(text.find("\nno slot  I22.BMP       x  only twelve icons fit\n"
                      "the run ended with Illegal function call at the 13th icon; no font file "
                      "was written, the earlier ones are unchanged\n"),
            std::string::npos)
      << text;
}

// The fatal line as far as the run came: no icon yet, an icon, the save, or after it.
TEST(RunAccountText, TheFatalLineSaysWhatTheRunDidToTheFonts) {
  // The icon count doubles as the place of the failure: with no save under way and nothing
  // written, the last icon listed is the one the run ended at. Once saving or written is set, the
  // count no longer appears in the line.
  struct Case {
    std::size_t icons;
    bool saving;
    std::vector<std::string_view> replaced;
    bool written;
    std::string line;
  };
  // The counts 1, 2 and 11 cover the ordinal endings: 11 ends in 1 like the 1st but takes "th".
  const Case cases[] = {
      {0,
       false,
       {},
       false,
       "the run ended with Disk full before any icon was read; no font file was written, the "
       "earlier ones are unchanged\n"},
      {1,
       false,
       {},
       false,
       "the run ended with Disk full at the 1st icon; no font file was written, the earlier "
       "ones are unchanged\n"},
      {2,
       false,
       {},
       false,
       "the run ended with Disk full at the 2nd icon; no font file was written, the earlier "
       "ones are unchanged\n"},
      {11,
       false,
       {},
       false,
       "the run ended with Disk full at the 11th icon; no font file was written, the earlier "
       "ones are unchanged\n"},
      {3,
       true,
       {},
       false,
       "the run ended with Disk full while saving ZarnBig.fnt and ZarnSmal.fnt; no font file "
       "was written, the earlier ones are unchanged\n"},
      {3,
       false,
       {"ZarnBig.fnt", "ZarnSmal.fnt"},
       true,
       "the run ended with Disk full after ZarnBig.fnt and ZarnSmal.fnt were written\n"},
      // The failure between the two renames.
      {3,
       true,
       {"ZarnBig.fnt"},
       false,
       "the run ended with Disk full while saving ZarnBig.fnt and ZarnSmal.fnt; ZarnBig.fnt was "
       "written but ZarnSmal.fnt was not, so the pair no longer matches: running bmpzarn again "
       "mends it\n"},
  };
  for (const Case& c : cases) {
    RunAccount account;
    account.icons.assign(c.icons, IconAccount{"A.BMP", "a.bmp", {}});
    account.outcome = RunOutcome::Fatal;
    account.errorText = "Disk full";
    account.saving = c.saving;
    account.fontsReplaced = c.replaced;
    account.fontsWritten = c.written;
    const std::string text = FormatRunAccount(account, "/d");
    // Compares just the end of the text, since the slot lines come first. The min keeps the start
    // at 0 when the text is shorter than the expected line; the unsigned difference would
    // otherwise wrap and substr would throw instead of the test reporting a mismatch.
    EXPECT_EQ(text.substr(text.size() - std::min(text.size(), c.line.size())), c.line);
  }
}

// Broken at blanks, the later parts indented; a word longer than the width is cut, and a line
// that fits stays whole.
TEST(RunAccountText, LinesAreBrokenAtBlanksToTheWidth) {
  RunAccount account;
  account.icons = {
      {"SIXTEE~1.BMP", "sixteen-colours.bmp", "I can only process 2 color (B/W) images."},
      {"A.BMP", "a.bmp", {}}};
  account.outcome = RunOutcome::Done;
  EXPECT_EQ(FormatRunAccount(account, "/home/me/a-directory-name-of-more-than-thirty-chars", 30),
            "slot  1  SIXTEE~1.BMP\n"
            "    sixteen-colours.bmp\n"
            "    refused: I can only\n"
            "    process 2 color (B/W)\n"
            "    images.\n"
            "slot  2  A.BMP         a.bmp\n"
            "--Done--  ZarnBig.fnt and\n"
            "    ZarnSmal.fnt written in\n"
            "    /home/me/a-directory-name-\n"
            "    of-more-than-thirty-chars\n");
}

}  // namespace
}  // namespace zarn
