// The account left on the user's screen: its lines, and names that must not reach the terminal
// as control sequences.
#include "app/run_account_text.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zarn
