#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/terminal/posix/terminal_description.h"

// The terminfo headers define a macro for every capability name; they come last.
#include <curses.h>
#include <term.h>

namespace zarn::platform {
namespace {

std::string* routineOutput = nullptr;

int Collect(int byte) {
  routineOutput->push_back(static_cast<char>(byte));
  return byte;
}

// What the library's interpreter and output routine make of cup for a cell.
std::string LibraryMove(const std::string& cup, int row, int column) {
  std::string bytes;
  routineOutput = &bytes;
  tputs(tiparm(cup.c_str(), row - 1, column - 1), 1, Collect);
  routineOutput = nullptr;
  return bytes;
}

// Whichever way a move is made, at every cell of the grid it is what the library makes of the
// description's cup, its delay dropped: the common form, the same with a delay, and forms that
// give the row and column as characters (one of them "$<", which is no delay) or in two digits.
TEST(CursorMoves, EveryCellMovesAsTheLibraryFillsInTheDescription) {
  const std::string common = "\x1b[%i%p1%d;%p2%dH";
  const std::string characters = "\x1bY%p1%' '%+%c%p2%' '%+%c";
  const std::string digits = "\x1b&a%p1%2dy%p2%2dC";
  const struct {
    std::string cup;
    std::string withoutDelay;
  } cases[] = {
      {common, common}, {common + "$<5>", common}, {characters, characters}, {digits, digits}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cup);
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        ASSERT_EQ(CursorMoveBytes(c.cup, row, column, true),
                  LibraryMove(c.withoutDelay, row, column))
            << "row " << row << ", column " << column;
      }
    }
  }
}

TEST(CursorMoves, WithoutADescriptionTheCommonFormIsUsed) {
  EXPECT_EQ(CursorMoveBytes("", 1, 1, true), "\x1b[1;1H");
  EXPECT_EQ(CursorMoveBytes("", 25, 80, false), "\x1b[25;80H");
}

}  // namespace
}  // namespace zarn::platform
