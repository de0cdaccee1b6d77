/*
 * Checks the bytes SaveMemoryImage writes: a seven-byte header of 0xFD, segment, offset and
 * length, each of the three a 16-bit little-endian value, followed by exactly length bytes of
 * data. The tests save under a relative name inside a temporary working directory, then read the
 * file back or list the directory, so stray files show up too.
 */
#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fontfile/icon_tables.h"
#include "support/raised_by.h"
#include "support/temp_dir.h"

namespace zarn {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::EntriesOf;
using testing::PatternBytes;
using testing::RaisedBy;
using testing::ReadFile;
using testing::ScopedWorkingDirectory;
using testing::TempDir;

// The error a save raises, or nothing when it succeeds.
std::optional<ErrorNumber> SaveError(std::string_view name, const Bytes& data,
                                     std::uint16_t length) {
  // Segment and offset are fixed, as only the name, the data and the length matter to callers.
  return RaisedBy([&] { SaveMemoryImage(name, kBigTableSegment, 0, length, data); });
}

TEST(MemoryImageFile, HeaderThenExactlyTheDataAndNothingAfter) {
  struct Case {
    std::uint16_t segment;
    std::size_t length;
    std::uint8_t lengthLow;
    std::uint8_t lengthHigh;
    std::size_t fileBytes;
  };
  // 0x1B30 is 6960 and 0x0DB0 is 3504; the seven header bytes bring the files to 6967 and 3511.
  for (const Case& c : {Case{kBigTableSegment, kBigTableBytes, 0x30, 0x1B, 6967},
                        Case{kSmallTableSegment, kSmallTableBytes, 0xB0, 0x0D, 3511}}) {
    SCOPED_TRACE(c.length);
    TempDir dir;
    ScopedWorkingDirectory cwd(dir.path());
    // More data than the length: only length bytes may reach the file.
    const Bytes data = PatternBytes(c.length + 5, 0x11);
    SaveMemoryImage("ZarnBig.fnt", c.segment, 0, static_cast<std::uint16_t>(c.length), data);

    const Bytes file = ReadFile(dir / "ZarnBig.fnt");
    // Stops here on a wrong size, since the iterator arithmetic below needs at least seven bytes.
    ASSERT_EQ(file.size(), c.fileBytes);
    const Bytes header = {0xFD,
                          static_cast<std::uint8_t>(c.segment & 0xFF),
                          static_cast<std::uint8_t>(c.segment >> 8),
                          0x00,
                          0x00,
                          c.lengthLow,
                          c.lengthHigh};
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 7), header);
    EXPECT_TRUE(std::equal(file.begin() + 7, file.end(), data.begin()));
    EXPECT_EQ(file.back(), data[c.length - 1]);
    EXPECT_EQ(EntriesOf(dir.path()), std::set<std::string>{"ZarnBig.fnt"});
  }
}

TEST(MemoryImageFile, SegmentAndOffsetAreLittleEndian) {
  TempDir dir;
  ScopedWorkingDirectory cwd(dir.path());
  const Bytes data = {0xAA, 0xBB};
  // The two bytes of each value differ, so a swapped pair would show, and the non-zero offset
  // tells its field apart from padding.
  SaveMemoryImage("x.fnt", 0x1234, 0xBEEF, 2, data);
  EXPECT_EQ(ReadFile(dir / "x.fnt"), (Bytes{0xFD, 0x34, 0x12, 0xEF, 0xBE, 0x02, 0x00, 0xAA, 0xBB}));
}

TEST(MemoryImageFile, TwoSavesOfTheSameTableGiveIdenticalFiles) {
  TempDir dir;
  ScopedWorkingDirectory cwd(dir.path());
  const Bytes data = PatternBytes(kBigTableBytes, 0x42);
  // The names differ but the contents may not, so nothing in the file can depend on its name.
  SaveMemoryImage("a.fnt", kBigTableSegment, 0, kBigTableBytes, data);
  SaveMemoryImage("b.fnt", kBigTableSegment, 0, kBigTableBytes, data);
  EXPECT_EQ(ReadFile(dir / "a.fnt"), ReadFile(dir / "b.fnt"));
}

TEST(MemoryImageFile, DataShorterThanTheLengthIsRefusedAndNothingIsWritten) {
  TempDir dir;
  ScopedWorkingDirectory cwd(dir.path());
  // One byte too few is enough for refusal. A save that raised nothing would give an empty
  // optional, which never equals an error number.
  EXPECT_EQ(SaveError("ZarnBig.fnt", PatternBytes(kBigTableBytes - 1, 0), kBigTableBytes),
            ErrorNumber::IllegalFunctionCall);
  EXPECT_TRUE(EntriesOf(dir.path()).empty());
}

}  // namespace
}  // namespace zarn
