// Names from outside the program shown safely: never a control sequence for the user's terminal.
#include "fileio/printable_text.h"

#include <gtest/gtest.h>

#include <string>

namespace zarn {
namespace {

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
