// The account left on the user's screen: its lines, and names that must not reach the terminal
// as control sequences.
#include "app/run_account_text.h"

#include <gtest/gtest.h>

#include "app/printable_text.h"

namespace zarn {
namespace {

TEST(RunAccountText, NamesEachSlotThenTheOutcome) {
  RunAccount account;
  account.icons = {{"A.BMP", "a.bmp", {}},
                   {"FOLDER~1.BMP", "folder-closed.bmp", "I can only load BMP files."}};
  account.outcome = RunOutcome::Done;
  EXPECT_EQ(FormatRunAccount(account, "/home/me/icons"),
            "slot  1  A.BMP         a.bmp\n"
            "slot  2  FOLDER~1.BMP  folder-closed.bmp  refused: I can only load BMP files.\n"
            "--Done--  ZarnBig.fnt and ZarnSmal.fnt written in /home/me/icons\n");

  account = RunAccount{};
  account.outcome = RunOutcome::NoIcons;
  EXPECT_EQ(FormatRunAccount(account, std::nullopt),
            "I couldent find any Icons!  No *.bmp file in the current directory; nothing "
            "written.\n");
}

TEST(RunAccountText, AnIconPastTheTwelfthSlotHasNoSlotAndTheReportLineEnds) {
  RunAccount account;
  for (int i = 0; i < 13; ++i) {
    account.icons.push_back({"I" + std::to_string(10 + i) + ".BMP", "x", {}});
  }
  account.outcome = RunOutcome::Fatal;
  account.reportLine = "Illegal function call in module BMP-ZARN at address 1234:0056";
  const std::string text = FormatRunAccount(account, "/d");
  EXPECT_NE(text.find("slot 12  I21.BMP       x\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nno slot  I22.BMP       x  only twelve icons fit\n"
                      "Illegal function call in module BMP-ZARN at address 1234:0056\n"),
            std::string::npos)
      << text;
}

TEST(PrintableText, ControlBytesAndBrokenUtf8AreShownAsHexAndGoodUtf8Stays) {
  struct Case {
    std::string bytes;
    std::string shown;
  };
  for (const Case& c : {
           Case{"plain name.bmp", "plain name.bmp"},
           Case{"\x1b]0;owned\x07.bmp", "\\x1B]0;owned\\x07.bmp"},
           Case{"tab\there\x7f", "tab\\x09here\\x7F"},
           Case{"caf\xc3\xa9.bmp", "caf\xc3\xa9.bmp"},  // é
           Case{"\xe2\xa0\x81", "\xe2\xa0\x81"},        // a braille cell
           Case{"\xc2\x9b"
                "2J",
                "\\xC2\\x9B2J"},  // C1 CSI, UTF-8 encoded
           Case{"\x9b"
                "2J",
                "\\x9B2J"},                          // C1 CSI, one byte
           Case{"\xff\xc3", "\\xFF\\xC3"},           // not UTF-8, cut sequence
           Case{"\xe0\x80\xaf", "\\xE0\\x80\\xAF"},  // overlong
           Case{"\xed\xa0\x80", "\\xED\\xA0\\x80"},  // surrogate
       }) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(PrintableText(c.bytes), c.shown);
  }
}

}  // namespace
}  // namespace zarn
