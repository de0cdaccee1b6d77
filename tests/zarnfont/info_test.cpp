// zarnfont info on bmpzarn's own fonts and on a table of malformed files.
#include <gtest/gtest.h>

#include "support/bmp_builder.h"
#include "zarnfont/zarnfont_run.h"

namespace zarn {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::RunZarnfont;
using testing::TempDir;

// A big table file with slot 0 filled as bmpzarn fills it.
Bytes BigFont() {
  // The header is the marker FD, then three 16-bit values, low byte first: 00 20 is segment 2000,
  // 00 00 the offset, and 30 1B is 0x1B30 = 6960, the data length. That length is 12 slots of 580
  // bytes.
  Bytes bytes = {0xFD, 0x00, 0x20, 0x00, 0x00, 0x30, 0x1B};
  // The added bytes are zero, so slots 2 to 12 start out empty and the high bytes of slot 1's
  // width and height (offsets 8 and 10) need no setting.
  bytes.resize(7 + 6960);
  bytes[7] = 64;
  bytes[9] = 72;
  // Slot 1's pixels follow its 4 size bytes: 8 bytes a row times 72 rows is 576, which ends at 7 +
  // 580. The cast keeps the low byte, so offset 256 stores 0.
  for (std::size_t i = 11; i < 7 + 580; ++i) {
    bytes[i] = static_cast<std::uint8_t>(i);
  }
  return bytes;
}

TEST(ZarnfontInfo, DescribesTheConvertersFiles) {
  const TempDir dir;
  testing::CopySamples(dir.path());
  // The converter has to run first, since it makes the two fonts that info looks for when no file
  // is named.
  ASSERT_EQ(testing::RunProgram(dir.path()).exitStatus, 0);
  const auto result = RunZarnfont(dir.path(), {"info"});
  EXPECT_EQ(result.exitStatus, 0) << result.standardError;
  const std::string& out = result.standardOutput;
  // One search string for all three lines, so they must follow each other directly and in this
  // order.
  EXPECT_NE(out.find("ZarnBig.fnt: the big table (64 x 72 icons)\n"
                     "  marker FD, segment 2000, offset 0000, length 6960\n"
                     "  slot  1: icon 64 x 72\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("  slot 10: empty\n"), std::string::npos);
  // Segment 21B3 is 2000 plus 1B3 hex, or 435 paragraphs of 16 bytes: exactly the big table's
  // 6960. The length 3504 is 12 slots of 292 bytes.
  EXPECT_NE(out.find("ZarnSmal.fnt: the small table (64 x 36 icons)\n"
                     "  marker FD, segment 21B3, offset 0000, length 3504\n"
                     "  slot  1: icon 64 x 36, the odd rows of big slot 1\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("  slot 12: empty, as is big slot 12\n"), std::string::npos);

  // A small slot that is not the big one's odd rows is named.
  auto small = testing::ReadFile(dir / "ZarnSmal.fnt");
  // Slot 3 starts at 7 + 2 * 292. Past its 4 size bytes, offset 10 is the seventh byte of the
  // first row, so one flipped bit there breaks the match while the size stays 64 x 36.
  small[7 + 292 * 2 + 10] ^= 0x01;
  testing::WriteFile(dir / "ZarnSmal.fnt", small);
  EXPECT_NE(RunZarnfont(dir.path(), {"info"})
                .standardOutput.find("  slot  3: icon 64 x 36, NOT the odd rows of big slot 3\n"),
            std::string::npos);
}

TEST(ZarnfontInfo, OtherBlocksAreShownWithTheirSize) {
  const TempDir dir;
  Bytes font = BigFont();
  // A block of 16 x 8 needs only 2 * 8 = 16 bytes and fits the slot, so info describes it and
  // still exits with 0.
  font[7 + 580 + 0] = 16;  // slot 2: a 16 x 8 block
  font[7 + 580 + 2] = 8;
  font[7 + 580 + 4] = 0xFF;
  testing::WriteFile(dir / "f.fnt", font);
  const auto result = RunZarnfont(dir.path(), {"info", "f.fnt"});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_NE(result.standardOutput.find("  slot  2: other block 16 x 8\n"), std::string::npos);
}

// A long name (a file name may have 255 bytes) keeps the header line after it.
TEST(ZarnfontInfo, ALongNameKeepsTheWholeHeader) {
  const TempDir dir;
  const std::string name = std::string(200, 'n') + ".fnt";
  testing::WriteFile(dir / name, BigFont());
  const auto result = RunZarnfont(dir.path(), {"info", name});
  EXPECT_EQ(result.exitStatus, 0);
  // Searching backwards from position 0 can match only at the very start, so this also proves that
  // nothing is printed before the name.
  EXPECT_EQ(
      result.standardOutput.rfind(name + ": the big table (64 x 72 icons)\n"
                                         "  marker FD, segment 2000, offset 0000, length 6960\n",
                                  0),
      0u)
      << result.standardOutput.substr(0, 300);
}

TEST(ZarnfontInfo, MalformedFilesAreNamedWithWhatIsWrong) {
  struct Case {
    const char* what;
    Bytes bytes;
    const char* problem;
  };
  const Bytes good = BigFont();
  Bytes wrongMarker = good;
  wrongMarker[0] = 0xFE;
  Bytes wrongLength = good;
  // The low length byte goes from 30 to 31, making 6961, while the data itself keeps its 6960
  // bytes.
  wrongLength[5] = 0x31;
  Bytes extra = good;
  extra.push_back(0x1A);
  Bytes tooBig = good;
  // At 32 bytes a row, 72 rows take 2304 bytes, far more than the 576 left after the size bytes.
  tooBig[7 + 580 * 3] = 0xFF;  // slot 4: 255 x 72, 32 bytes a row
  tooBig[7 + 580 * 3 + 2] = 72;
  Bytes huge = good;
  // The first 6967 bytes stay valid, so only the surplus is wrong: 200000 - 6967 = 193033.
  huge.resize(200000, 0xAA);
  const std::vector<Case> cases = {
      {"empty", {}, "cut short: 0 bytes, less than the 7-byte header"},
      {"header cut", {0xFD, 0x00, 0x20}, "cut short: 3 bytes, less than the 7-byte header"},
      {"marker", wrongMarker, "wrong marker FE (a font file starts with FD)"},
      {"length", wrongLength, "wrong length 6961 in the header (6960 for the big table"},
      {"data cut", Bytes(good.begin(), good.begin() + 600), "cut short: 593 of the 6960"},
      {"extra", extra, "1 extra bytes after the 6960 data bytes"},
      {"huge", huge, "193033 extra bytes"},
      {"slot", tooBig, "slot 4 claims a 255 x 72 block, which does not fit its 580 bytes"},
  };
  for (const Case& c : cases) {
    const TempDir dir;
    testing::WriteFile(dir / "bad.fnt", c.bytes);
    testing::WriteFile(dir / "good.fnt", good);
    // The bad file is named first, so the description of the good one shows that info carries on
    // after a refusal, though the status stays 1.
    const auto result = RunZarnfont(dir.path(), {"info", "bad.fnt", "good.fnt"});
    EXPECT_EQ(result.exitStatus, 1) << c.what;
    EXPECT_NE(result.standardError.find(std::string("zarnfont: bad.fnt: not a font file: ")),
              std::string::npos)
        << c.what << ": " << result.standardError;
    EXPECT_NE(result.standardError.find(c.problem), std::string::npos)
        << c.what << ": " << result.standardError;
    // The good file beside it is still described.
    EXPECT_NE(result.standardOutput.find("good.fnt: the big table"), std::string::npos) << c.what;
  }
  const TempDir dir;
  // With no names given, info tries both default fonts and reports each missing one, rather than
  // stopping at the first.
  const auto missing = RunZarnfont(dir.path(), {"info"});
  EXPECT_EQ(missing.exitStatus, 1);
  EXPECT_EQ(missing.standardError,
            "zarnfont: ZarnBig.fnt: no such file\nzarnfont: ZarnSmal.fnt: no such file\n");
  std::filesystem::create_directory(dir / "d.fnt");
  EXPECT_EQ(RunZarnfont(dir.path(), {"info", "d.fnt"}).standardError,
            "zarnfont: d.fnt: not a regular file\n");
}

}  // namespace
}  // namespace zarn
