/*
 * Checks reading files by number through the open file table: which names and numbers are
 * accepted, in what order errors are found, which bytes a read delivers and where it leaves the
 * position. A file is opened under a number, read at a position counted from 1 or from where the
 * last read ended, and freed by closing all files. Cases that need another user, a mount, a lower
 * limit or a possible hang run in a child process, whose status is either a result code or the
 * number of the error raised.
 */
#include "fileio/byte_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <random>

#include "support/child_process.h"
#include "support/raised_by.h"
#include "support/temp_dir.h"
#include "support/tmpfs.h"

namespace zarn {
namespace {

namespace fs = std::filesystem;
using testing::RaisedBy;
using testing::RunInChild;
using testing::TempDir;
using testing::WriteFile;

// Distinct bytes, so that a shifted or misplaced read shows.
std::string CountingBytes(std::size_t count, int first = 1) {
  // Byte i is first + i. With first = 1 no byte is 0 for up to 255 bytes, so file content differs
  // from the zeros of a short read, and the byte at position p has the value p.
  std::string bytes(count, '\0');
  for (std::size_t i = 0; i < count; ++i) {
    bytes[i] = static_cast<char>(first + static_cast<int>(i));
  }
  return bytes;
}

std::vector<std::uint8_t> Bytes(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Gives each test its own directory, made current, and an empty table. dir_ is declared before
// cwd_ because members are built in that order and the directory must exist before it is entered.
class ByteFileTest : public ::testing::Test {
 protected:
  ByteFileTest() : cwd_(dir_.path()) {}
  ~ByteFileTest() override { CloseAllFiles(table_); }

  // This counts from 0, unlike the position argument of ReadBytesAt, which counts from 1.
  std::uint32_t PositionOf(std::int16_t number) const {
    return table_.files[static_cast<std::size_t>(number)].position;
  }

  TempDir dir_;
  testing::ScopedWorkingDirectory cwd_;
  OpenFileTable table_;
};

TEST_F(ByteFileTest, ReadPastTheEndFillsWithZerosAndMovesByTheBytesSupplied) {
  WriteFile(dir_ / "T30.BIN", CountingBytes(30));
  OpenByteFile(table_, "T30.BIN", 1);
  EXPECT_EQ(PositionOf(1), 0u);

  std::vector<std::uint8_t> target(40, 0xAA);
  // Position 15 is offset 14, so 30 - 14 = 16 bytes come from the file and the other 24 are zeros.
  // The position ends at 14 + 16 = 30, not at 14 + 40.
  ReadBytesAt(table_, 1, 15, target);
  std::vector<std::uint8_t> expected = Bytes(CountingBytes(16, 15));  // bytes at offsets 14..29
  expected.resize(40, 0);
  EXPECT_EQ(target, expected);
  EXPECT_EQ(PositionOf(1), 30u);

  std::uint8_t one[1] = {0xAA};
  ReadBytesNext(table_, 1, one);
  EXPECT_EQ(one[0], 0);
  EXPECT_EQ(PositionOf(1), 30u);

  // Beyond the end: zeros only, and the position is the one asked for.
  std::vector<std::uint8_t> far(8, 0xAA);
  ReadBytesAt(table_, 1, 100, far);
  EXPECT_EQ(far, std::vector<std::uint8_t>(8, 0));
  EXPECT_EQ(PositionOf(1), 99u);
  ReadBytesNext(table_, 1, one);
  EXPECT_EQ(PositionOf(1), 99u);

  // Back inside: the bytes are there again.
  std::uint8_t two[2];
  // Offsets 28 and 29, the last two bytes, with the values 29 and 30.
  ReadBytesAt(table_, 1, 29, two);
  EXPECT_EQ(two[0], 29);
  EXPECT_EQ(two[1], 30);
  EXPECT_EQ(PositionOf(1), 30u);
}

TEST_F(ByteFileTest, PositionBelowOneIsCheckedBeforeTheFileNumber) {
  std::uint8_t target[4];
  // No file is open yet, so a check of the number would have given another error. The lowest value
  // is written as a subtraction because 2147483648 does not fit an int.
  for (const std::int32_t position : {0, -1, -2147483647 - 1}) {
    EXPECT_EQ(RaisedBy([&] { ReadBytesAt(table_, 1, position, target); }),
              ErrorNumber::BadRecordNumber)
        << position;
  }
  WriteFile(dir_ / "A.BIN", "abc");
  OpenByteFile(table_, "A.BIN", 1);
  EXPECT_EQ(RaisedBy([&] { ReadBytesAt(table_, 1, 0, target); }), ErrorNumber::BadRecordNumber);
}

TEST_F(ByteFileTest, ReadWithANumberNotInUseIsBadFileNameOrNumber) {
  WriteFile(dir_ / "A.BIN", "abc");
  OpenByteFile(table_, "A.BIN", 1);
  std::uint8_t target[1];
  std::span<std::uint8_t> empty;
  // 2 and 255 are valid numbers that are just not open; 256, -1 and 32767 must be turned down
  // before the table is indexed with them.
  for (const std::int16_t number : {0, 2, 255, 256, -1, 32767}) {
    EXPECT_EQ(RaisedBy([&] { ReadBytesAt(table_, number, 1, target); }),
              ErrorNumber::BadFileNameOrNumber)
        << number;
    EXPECT_EQ(RaisedBy([&] { ReadBytesNext(table_, number, target); }),
              ErrorNumber::BadFileNameOrNumber)
        << number;
    // The number is checked before the length.
    EXPECT_EQ(RaisedBy([&] { ReadBytesNext(table_, number, empty); }),
              ErrorNumber::BadFileNameOrNumber)
        << number;
  }
}

TEST_F(ByteFileTest, ZeroLengthTargetDoesNotEvenSetThePosition) {
  WriteFile(dir_ / "A.BIN", CountingBytes(20));
  OpenByteFile(table_, "A.BIN", 1);
  std::uint8_t target[10];
  ReadBytesAt(table_, 1, 1, target);
  ASSERT_EQ(PositionOf(1), 10u);
  std::span<std::uint8_t> empty;
  // Position 3 would mean offset 2, but the read returns without moving, so 10 is still there
  // afterwards.
  ReadBytesAt(table_, 1, 3, empty);
  ReadBytesNext(table_, 1, empty);
  EXPECT_EQ(PositionOf(1), 10u);
}

TEST_F(ByteFileTest, NumberInUseUntilCloseAllFiles) {
  WriteFile(dir_ / "A.BIN", "abc");
  OpenByteFile(table_, "A.BIN", 1);
  EXPECT_EQ(RaisedBy([&] { OpenByteFile(table_, "A.BIN", 1); }), ErrorNumber::FileAlreadyOpen);
  OpenByteFile(table_, "A.BIN", 255);  // another number may open the same file

  CloseAllFiles(table_);
  EXPECT_FALSE(table_.files[1].inUse);
  EXPECT_FALSE(table_.files[255].inUse);
  std::uint8_t target[1];
  EXPECT_EQ(RaisedBy([&] { ReadBytesNext(table_, 1, target); }), ErrorNumber::BadFileNameOrNumber);

  OpenByteFile(table_, "A.BIN", 1);
  ReadBytesNext(table_, 1, target);
  EXPECT_EQ(target[0], 'a');
  CloseAllFiles(table_);
  CloseAllFiles(table_);  // nothing open: nothing to do
}

TEST_F(ByteFileTest, FileNumbersOutsideOneTo255AndTheEmptyName) {
  WriteFile(dir_ / "A.BIN", "abc");
  for (const std::int16_t number : {0, 256, -1, -32768}) {
    EXPECT_EQ(RaisedBy([&] { OpenByteFile(table_, "A.BIN", number); }),
              ErrorNumber::BadFileNameOrNumber)
        << number;
  }
  // An empty name gives the number error, unlike a name of blanks, which NameChecks expects as a
  // bad name.
  EXPECT_EQ(RaisedBy([&] { OpenByteFile(table_, "", 1); }), ErrorNumber::BadFileNameOrNumber);
  // A bad name is found before a bad number, a bad number before a device word.
  EXPECT_EQ(RaisedBy([&] { OpenByteFile(table_, "A*.BIN", 0); }), ErrorNumber::BadFileName);
  EXPECT_EQ(RaisedBy([&] { OpenByteFile(table_, "LPT1:", 0); }), ErrorNumber::BadFileNameOrNumber);
  OpenByteFile(table_, "A.BIN", 1);
  // Number 1 is taken, and that is found before the device word; with the free number 2 the device
  // word is reported.
  EXPECT_EQ(RaisedBy([&] { OpenByteFile(table_, "LPT1:", 1); }), ErrorNumber::FileAlreadyOpen);
  EXPECT_EQ(RaisedBy([&] { OpenByteFile(table_, "LPT1:", 2); }), ErrorNumber::DeviceUnavailable);
  // A failed open must leave its number free.
  EXPECT_FALSE(table_.files[2].inUse);
}

TEST_F(ByteFileTest, MissingFileIsCreatedEmptyAndReadsAsZeros) {
  OpenByteFile(table_, "NEW.BMP", 1);
  ASSERT_TRUE(fs::is_regular_file(dir_ / "NEW.BMP"));
  EXPECT_EQ(fs::file_size(dir_ / "NEW.BMP"), 0u);
  // The nonzero start values show that the read really writes zeros over the target.
  std::uint8_t target[14] = {1, 2, 3};
  ReadBytesAt(table_, 1, 1, target);
  EXPECT_TRUE(std::all_of(std::begin(target), std::end(target), [](auto b) { return b == 0; }));
  EXPECT_EQ(PositionOf(1), 0u);
  CloseAllFiles(table_);
  EXPECT_TRUE(fs::exists(dir_ / "NEW.BMP"));  // stays behind
}

TEST_F(ByteFileTest, DanglingLinkInPlaceOfAMissingFileIsNotFollowed) {
  fs::create_symlink("target.bin", dir_ / "LINK.BMP");
  EXPECT_EQ(RaisedBy([&] { OpenByteFile(table_, "LINK.BMP", 1); }),
            ErrorNumber::PathFileAccessError);
  EXPECT_FALSE(fs::exists(dir_ / "target.bin"));
  EXPECT_FALSE(table_.files[1].inUse);
}

TEST_F(ByteFileTest, LinkToARegularFileOpensItsTarget) {
  WriteFile(dir_ / "real.bin", "xyz");
  fs::create_symlink("real.bin", dir_ / "LINK.BMP");
  OpenByteFile(table_, "LINK.BMP", 1);
  std::uint8_t target[3];
  ReadBytesNext(table_, 1, target);
  EXPECT_EQ(target[2], 'z');
}

TEST_F(ByteFileTest, PaddedTwelveCharacterNameOpensTheNameWithoutBlanks) {
  WriteFile(dir_ / "ABCD.BMP", "BM");
  OpenByteFile(table_, "ABCD.BMP    ", 1);
  std::uint8_t target[2];
  ReadBytesAt(table_, 1, 1, target);
  EXPECT_EQ(target[0], 'B');
  EXPECT_EQ(target[1], 'M');
  EXPECT_FALSE(fs::exists(dir_ / "ABCD.BMP    "));
}

struct NameCase {
  std::string name;
  std::optional<ErrorNumber> error;  // none: opens (creating) hostFile
  std::string hostFile = {};
};

TEST_F(ByteFileTest, NameChecks) {
  // Names are cut to eight and three characters: ABCDEFGHIJ runs on into the extension as
  // ABCDEFGH.IJ, and LONGPARTNAME loses its last letter. What follows a full extension is ignored,
  // so J.BMP* and I.BMP.X open, while the second dot in A.B.C comes too early and is an error. The
  // working directory stands for the root of C:, so a leading slash or .. stays inside it.
  std::vector<NameCase> cases = {
      {"A*.BMP", ErrorNumber::BadFileName},
      {"A?.BMP", ErrorNumber::BadFileName},
      {"*", ErrorNumber::BadFileName},
      {std::string("A\x01.BMP"), ErrorNumber::BadFileName},
      {std::string("A\x1F"), ErrorNumber::BadFileName},
      {std::string("A\0B", 3), ErrorNumber::BadFileName},
      {"A.B.C", ErrorNumber::BadFileName},
      {".A", ErrorNumber::BadFileName},
      {".HIDDEN.BMP", ErrorNumber::BadFileName},
      {"...", ErrorNumber::BadFileName},
      {"SUB\\.X\\A.BMP", ErrorNumber::BadFileName},
      {"A\\\\B", ErrorNumber::BadFileName},
      {"SUB\\", ErrorNumber::BadFileName},
      {"C:", ErrorNumber::BadFileName},
      {"   ", ErrorNumber::BadFileName},
      {"1:A.BMP", ErrorNumber::BadFileName},
      {"LPT1:", ErrorNumber::DeviceUnavailable},
      {"lpt3:", ErrorNumber::DeviceUnavailable},
      {"Kybd:", ErrorNumber::DeviceUnavailable},
      {"SCRN:", ErrorNumber::DeviceUnavailable},
      {"CONS:", ErrorNumber::DeviceUnavailable},
      {"COM1:X.BMP", ErrorNumber::DeviceUnavailable},
      {"COM2:", ErrorNumber::DeviceUnavailable},
      {"LPT2:", ErrorNumber::DeviceUnavailable},
      {"PIPE:*?", ErrorNumber::DeviceUnavailable},  // names no file: the checks are skipped
      {"LPT4:", ErrorNumber::BadFileName},
      {"D:A.BMP", ErrorNumber::PathNotFound},  // C: is the only drive
      {"NODIR\\A.BMP", ErrorNumber::PathNotFound},
      {"NODIR/A.BMP", ErrorNumber::PathNotFound},
      // Names that open, and the host file they open.
      {"LPT1.BMP", std::nullopt, "LPT1.BMP"},
      {"LPT1", std::nullopt, "LPT1"},
      {"c:a.bmp", std::nullopt, "A.BMP"},
      {"C:\\B.BMP", std::nullopt, "B.BMP"},
      {"/E.BMP", std::nullopt, "E.BMP"},
      {"..\\UP.BMP", std::nullopt, "UP.BMP"},  // ".." stops at the root
      {"SUB\\..\\F.BMP", std::nullopt, "F.BMP"},
      {".\\G.BMP", std::nullopt, "G.BMP"},
      {"H.BMPXYZ", std::nullopt, "H.BMP"},
      {"I.BMP.X", std::nullopt, "I.BMP"},
      {"J.BMP*", std::nullopt, "J.BMP"},
      {"K.", std::nullopt, "K"},
      {"ABCDEFGHIJ", std::nullopt, "ABCDEFGH.IJ"},
      {"LONGPARTNAME", std::nullopt, "LONGPART.NAM"},
      {"X Y.BMP", std::nullopt, "X Y.BMP"},
      {"M-1~$.BMP  ", std::nullopt, "M-1~$.BMP"},
      {std::string("\xE9T\xE9.BMP"), std::nullopt, std::string("\xE9T\xE9.BMP")},
  };
  for (const char forbidden : std::string_view("\"+,:;<=>[]|")) {
    cases.push_back({std::string("A") + forbidden + ".BMP", ErrorNumber::BadFileName});
  }
  fs::create_directory(dir_ / "SUB");
  for (const NameCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.name));
    const std::optional<ErrorNumber> error = RaisedBy([&] { OpenByteFile(table_, c.name, 1); });
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(table_.files[1].inUse, !c.error.has_value());
    if (!c.error) {
      EXPECT_TRUE(fs::is_regular_file(dir_ / c.hostFile));
    }
    // Frees number 1 for the next case; otherwise it would fail as already open.
    CloseAllFiles(table_);
  }
  // Nothing else was created: no blanks, no cut names, nothing above the working directory.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_.path())) {
    ++entries;
  }
  // SUB counts for 1 and each opening case for one file, 17 + 1 = 18. This holds only while the
  // opening cases all name different host files, so a new case must not reuse one.
  EXPECT_EQ(entries, 1 + std::count_if(cases.begin(), cases.end(),
                                       [](const NameCase& c) { return !c.error; }));
  EXPECT_TRUE(fs::is_empty(dir_ / "SUB"));
}

TEST_F(ByteFileTest, FullPathOver129CharactersIsABadName) {
  // "C:\" + the name: 129 characters pass (and find no directory), 130 do not.
  auto nameOf = [](std::size_t fullChars) {
    // Each directory part takes 8 characters with its backslash, and 3 go to the drive prefix. The
    // - 1 keeps at least one character for the last part: for 129, 125 / 8 = 15 parts fill 120
    // characters and leave 6; for 130 they leave 7. Only the total length differs between the two.
    const std::size_t directories = (fullChars - 3 - 1) / 8;
    std::string name;
    for (std::size_t i = 0; i < directories; ++i) {
      name += "DIRNAME\\";
    }
    return name + std::string(fullChars - 3 - name.size(), 'F');  // a last part of 1 to 8
  };
  ASSERT_EQ(3 + nameOf(129).size(), 129u);
  EXPECT_EQ(RaisedBy([&] { OpenByteFile(table_, nameOf(129), 1); }), ErrorNumber::PathNotFound);
  EXPECT_EQ(RaisedBy([&] { OpenByteFile(table_, nameOf(130), 1); }), ErrorNumber::BadFileName);
  // The limit is on the full path as DOS sees it, not on what was typed.
  EXPECT_EQ(RaisedBy([&] { OpenByteFile(table_, nameOf(129) + "     ", 1); }),
            ErrorNumber::PathNotFound);
}

TEST_F(ByteFileTest, DirectoryMapsDosNamesOntoHostNames) {
  WriteFile(dir_ / "long name.bmp", "L");
  WriteFile(dir_ / "a.bmp", "a");
  // The long name loses its blank and is cut to six letters plus ~1, giving LONGNA~1.BMP; a.bmp
  // only changes to upper case.
  table_.directory = MapHostNames({"long name.bmp", "a.bmp"});
  std::uint8_t target[1];
  // The lookup ignores case and trailing blanks.
  for (const auto& [name, content] : std::vector<std::pair<std::string, char>>{
           {"LONGNA~1.BMP", 'L'}, {"longna~1.bmp", 'L'}, {"A.BMP       ", 'a'}, {"a.bmp", 'a'}}) {
    OpenByteFile(table_, name, 1);
    ReadBytesNext(table_, 1, target);
    EXPECT_EQ(target[0], content) << name;
    CloseAllFiles(table_);
  }
  // Not in the directory: opens, and so creates, its DOS form.
  OpenByteFile(table_, "other.bmp   ", 1);
  EXPECT_TRUE(fs::is_regular_file(dir_ / "OTHER.BMP"));
  CloseAllFiles(table_);
  // Only names of the current directory are mapped.
  fs::create_directory(dir_ / "SUB");
  // A.BMP is mapped to a.bmp here, but behind SUB the mapping is not applied, and the file is
  // created under its DOS name.
  EXPECT_EQ(RaisedBy([&] { OpenByteFile(table_, "SUB\\A.BMP", 1); }), std::nullopt);
  EXPECT_TRUE(fs::is_regular_file(dir_ / "SUB" / "A.BMP"));
}

TEST_F(ByteFileTest, FifoDoesNotBlockTheOpenAndIsRefused) {
  ASSERT_EQ(mkfifo((dir_ / "FIFO.BMP").c_str(), 0666), 0);
  // The child has its own table and time limit, so a hanging open cannot stop the whole test
  // program.
  const int status = RunInChild([] {
    alarm(10);  // a blocked open ends the child with SIGALRM
    OpenFileTable table;
    OpenByteFile(table, "FIFO.BMP", 1);
    return testing::kChildSucceeded;
  });
  EXPECT_EQ(status, static_cast<int>(ErrorNumber::PathFileAccessError));
}

TEST_F(ByteFileTest, DirectoryIsRefused) {
  fs::create_directory(dir_ / "ICONS.BMP");
  EXPECT_EQ(RaisedBy([&] { OpenByteFile(table_, "ICONS.BMP", 1); }),
            ErrorNumber::PathFileAccessError);
}

// The open asks for reading only; each combination of permissions ends as the read/write,
// write-only, read-only fallback ended it, counted over the open and the first read that the
// loader always makes: a file that grants writing but not reading opened write-only and then
// failed that read with the same error its open gets now.
TEST_F(ByteFileTest, EachPermissionEndsAsTheAccessFallbackDid) {
  // Only root can switch to another user, and root itself would pass the permission checks that
  // these cases depend on.
  if (getuid() != 0) {
    GTEST_SKIP() << "needs root to run the open as user nobody";
  }
  fs::permissions(dir_.path(), fs::perms::all);  // nobody may enter, and create in it
  // LOCKED may be entered and read by others but written only by its owner, so the refusal comes
  // from creating a file, not from reaching the directory.
  fs::create_directory(dir_ / "LOCKED");
  fs::permissions(dir_ / "LOCKED", fs::perms::owner_all | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec);
  struct PermissionCase {
    const char* name;
    std::optional<fs::perms> mode;  // none: no file, the open creates it
    int status;
  };
  constexpr auto kRead = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  constexpr auto kWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  const int refused = static_cast<int>(ErrorNumber::PathFileAccessError);
  const PermissionCase cases[] = {
      {"RW.BMP", kRead | kWrite, testing::kChildSucceeded},
      {"RO.BMP", kRead, testing::kChildSucceeded},
      {"WO.BMP", kWrite, refused},
      {"NONE.BMP", fs::perms::none, refused},
      {"NEW.BMP", std::nullopt, testing::kChildSucceeded},  // created empty: reads as zeros
      {"LOCKED\\NEW.BMP", std::nullopt, refused},           // nobody may not create it
  };
  for (const PermissionCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.mode) {
      WriteFile(dir_ / c.name, "BM");
      fs::permissions(dir_ / c.name, *c.mode);
    }
    const bool created = !c.mode;
    const char* name = c.name;
    EXPECT_EQ(RunInChild([name, created] {
                // Giving up root has to come before the open. It happens in the child, so the
                // parent keeps its rights for the next case.
                if (!testing::BecomeNobody()) {
                  return testing::kChildCannotSetUp;
                }
                OpenFileTable table;
                OpenByteFile(table, name, 1);
                std::uint8_t target[2];
                ReadBytesAt(table, 1, 1, target);
                const bool expected = created ? target[0] == 0 && target[1] == 0
                                              : target[0] == 'B' && target[1] == 'M';
                return expected ? testing::kChildSucceeded : testing::kChildWrongResult;
              }),
              c.status);
  }
  EXPECT_FALSE(fs::exists(dir_ / "LOCKED" / "NEW.BMP"));
}

// In a child: a private tmpfs on dir, filled by prepare, then made read-only when readOnly.
int WithTmpfs(const fs::path& dir, const char* options, bool readOnly,
              const std::function<void()>& prepare, const std::function<int()>& body) {
  // Set-up failures return a code of their own, which callers turn into a skipped test instead of
  // a failed one.
  return RunInChild([&] {
    // The new mount namespace belongs to the child, so its mounts are not seen by the rest of the
    // system and end with it.
    if (!testing::EnterPrivateMountNamespace()) {
      return testing::kChildCannotSetUp;
    }
    const testing::Tmpfs tmpfs(dir, options);
    if (!tmpfs.mounted()) {
      return testing::kChildCannotSetUp;
    }
    // Files can be added only while the file system is still writable, so this precedes the
    // read-only step.
    prepare();
    if (readOnly && !tmpfs.MakeReadOnly().empty()) {
      return testing::kChildCannotSetUp;
    }
    // Entered after mounting: a working directory taken earlier would still be the one beneath the
    // mount.
    testing::ScopedWorkingDirectory cwd(dir);
    return body();
  });
}

TEST_F(ByteFileTest, ReadOnlyFileSystemOpensReadOnlyAndRefusesCreation) {
  const fs::path mountPoint = dir_ / "disk";
  fs::create_directory(mountPoint);
  auto prepare = [&] { WriteFile(mountPoint / "A.BMP", "BM"); };
  const int opened = WithTmpfs(mountPoint, "size=64k", true, prepare, [] {
    OpenFileTable table;
    OpenByteFile(table, "A.BMP", 1);
    std::uint8_t target[2];
    ReadBytesAt(table, 1, 1, target);
    return target[0] == 'B' ? testing::kChildSucceeded : testing::kChildWrongResult;
  });
  if (opened == testing::kChildCannotSetUp) {
    GTEST_SKIP() << "cannot mount a tmpfs here";
  }
  EXPECT_EQ(opened, testing::kChildSucceeded);
  EXPECT_EQ(WithTmpfs(mountPoint, "size=64k", true, prepare,
                      [] {
                        OpenFileTable table;
                        // The file is missing and the read-only mount cannot take a new one. This
                        // differs from a directory without write permission, which gives
                        // PathFileAccessError.
                        OpenByteFile(table, "NEW.BMP", 1);
                        return testing::kChildSucceeded;
                      }),
            static_cast<int>(ErrorNumber::PermissionDenied));  // a write-protected disk
}

// On an overlay, opening for writing copies the file up into the upper layer first: with that
// layer full, only an open for reading still reads the icon, as any reader of it can.
TEST_F(ByteFileTest, IconOnAnOverlayWithAFullUpperLayerReads) {
  for (const char* sub : {"lower", "disk", "merged"}) {
    fs::create_directory(dir_ / sub);
  }
  // 5002 bytes need more than one block of 4096, so a copy cannot fit into the full upper layer.
  WriteFile(dir_ / "lower" / "A.BMP", "BM" + std::string(5000, 'x'));
  const fs::path disk = dir_ / "disk";
  const fs::path merged = dir_ / "merged";
  // An overlay needs its upper and work directories on the same file system, so both lie on the
  // small disk.
  const std::string options = "lowerdir=" + (dir_ / "lower").string() +
                              ",upperdir=" + (disk / "upper").string() +
                              ",workdir=" + (disk / "work").string();
  const int status = RunInChild([&] {
    if (!testing::EnterPrivateMountNamespace()) {
      return testing::kChildCannotSetUp;
    }
    const testing::Tmpfs upperDisk(disk, "size=64k");
    // The disk must be mounted before upper and work are made, or they would end up beneath the
    // mount.
    if (!upperDisk.mounted() || !fs::create_directory(disk / "upper") ||
        !fs::create_directory(disk / "work") ||
        mount("overlay", merged.c_str(), "overlay", 0, options.c_str()) != 0) {
      return testing::kChildCannotSetUp;
    }
    {
      std::ofstream filler(disk / "filler", std::ios::binary);
      const std::string block(4096, 'f');
      // Writes until a block no longer fits; the failed stream ends the loop.
      while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
      }
    }
    testing::ScopedWorkingDirectory cwd(merged);
    OpenFileTable table;
    OpenByteFile(table, "A.BMP", 1);
    std::uint8_t target[3];
    ReadBytesAt(table, 1, 1, target);
    CloseAllFiles(table);
    // Looked up after the read: the upper layer has an entry for A.BMP if the open or the read
    // caused a copy.
    const bool copiedUp = fs::exists(disk / "upper" / "A.BMP");
    return target[0] == 'B' && target[1] == 'M' && target[2] == 'x' && !copiedUp
               ? testing::kChildSucceeded
               : testing::kChildWrongResult;
  });
  if (status == testing::kChildCannotSetUp) {
    GTEST_SKIP() << "cannot mount a tmpfs and an overlay here";
  }
  EXPECT_EQ(status, testing::kChildSucceeded);
}

TEST_F(ByteFileTest, CreatingInAFullDirectoryIsTooManyFiles) {
  const fs::path mountPoint = dir_ / "disk";
  fs::create_directory(mountPoint);
  auto fill = [&] {
    // With nr_inodes=8 the loop stops long before 64; the count only keeps it finite.
    for (int i = 0; i < 64; ++i) {
      const int fd = open((mountPoint / std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0644);
      if (fd < 0) {
        break;  // out of inodes
      }
      close(fd);
    }
  };
  // Mounted writable, so the refusal comes from the missing inode and not from write protection.
  const int status = WithTmpfs(mountPoint, "nr_inodes=8", false, fill, [] {
    OpenFileTable table;
    OpenByteFile(table, "NEW.BMP", 1);
    return testing::kChildSucceeded;
  });
  if (status == testing::kChildCannotSetUp) {
    GTEST_SKIP() << "cannot mount a tmpfs here";
  }
  EXPECT_EQ(status, static_cast<int>(ErrorNumber::TooManyFiles));
}

TEST_F(ByteFileTest, NoFreeHandleIsPathFileAccessError) {
  WriteFile(dir_ / "A.BMP", "BM");
  EXPECT_EQ(RunInChild([] {
              // An open takes the lowest free descriptor, and descriptors must be below the limit.
              // If the lowest is 3, a limit of 3 leaves none for the file. The limit is lowered in
              // the child, as the parent still needs its own descriptors.
              const int lowestFree = open("/dev/null", O_RDONLY | O_CLOEXEC);
              if (lowestFree < 0) {
                return testing::kChildCannotSetUp;
              }
              close(lowestFree);
              const rlimit limit{static_cast<rlim_t>(lowestFree), static_cast<rlim_t>(lowestFree)};
              if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
                return testing::kChildCannotSetUp;
              }
              OpenFileTable table;
              OpenByteFile(table, "A.BMP", 1);
              return testing::kChildSucceeded;
            }),
            static_cast<int>(ErrorNumber::PathFileAccessError));
}

TEST_F(ByteFileTest, ReadThatWouldReachTwoToThe31IsBadRecordNumber) {
  constexpr std::int32_t kLastPosition = 2147483647;  // offset 2^31 - 2
  { std::ofstream sparse(dir_ / "BIG.BIN", std::ios::binary); }
  // Extending the file this way leaves a hole, so on file systems that support holes 2 GiB of
  // zeros take hardly any disk space.
  fs::resize_file(dir_ / "BIG.BIN", (std::uintmax_t{1} << 31) + 16);
  OpenByteFile(table_, "BIG.BIN", 1);
  std::uint8_t one[1];
  std::uint8_t two[2];
  // Offset 2147483646 plus one byte gives 2147483647, the highest position allowed. One more byte,
  // or two from the same start, would reach 2147483648 and is refused.
  ReadBytesAt(table_, 1, kLastPosition, one);
  EXPECT_EQ(PositionOf(1), 2147483647u);
  EXPECT_EQ(RaisedBy([&] { ReadBytesNext(table_, 1, one); }), ErrorNumber::BadRecordNumber);
  EXPECT_EQ(PositionOf(1), 2147483647u);  // unchanged by the refused read
  EXPECT_EQ(RaisedBy([&] { ReadBytesAt(table_, 1, kLastPosition, two); }),
            ErrorNumber::BadRecordNumber);
  // A small file never gets there: the position stays below the end.
  WriteFile(dir_ / "SMALL.BIN", "abc");
  OpenByteFile(table_, "SMALL.BIN", 2);
  // Nothing is supplied from a 3-byte file, so the position stays at the offset asked for,
  // 2147483646, and the two-byte length does not count.
  ReadBytesAt(table_, 2, kLastPosition, two);
  EXPECT_EQ(PositionOf(2), 2147483646u);
}

// The buffered reads against a plain model of the rules, over random positions and lengths.
TEST_F(ByteFileTest, BufferedReadsEqualTheByteByByteModel) {
  std::mt19937 random(20240611);
  for (const std::size_t fileBytes : {std::size_t{0}, std::size_t{62}, std::size_t{131072},
                                      std::size_t{131073}, std::size_t{300001}}) {
    SCOPED_TRACE(fileBytes);
    std::string content(fileBytes, '\0');
    for (char& c : content) {
      c = static_cast<char>(random());
    }
    WriteFile(dir_ / "R.BIN", content);
    OpenByteFile(table_, "R.BIN", 3);
    std::uint64_t modelPosition = 0;
    auto modelRead = [&](std::uint64_t offset, std::size_t length) {
      std::vector<std::uint8_t> bytes(length, 0);
      // For a file of 62 bytes, 8 bytes from offset 60 supply 2 and end at 62; from offset 100
      // they supply none and end at 100.
      const std::size_t supplied =
          offset >= content.size() ? 0 : std::min<std::size_t>(length, content.size() - offset);
      std::copy_n(content.begin() + static_cast<std::ptrdiff_t>(offset), supplied, bytes.begin());
      if (length > 0) {  // an empty target leaves even the position alone
        modelPosition = offset + supplied;
      }
      return bytes;
    };
    for (int step = 0; step < 3000; ++step) {
      // 1 is listed three times, so about three reads in seven take a single byte; random() % 5000
      // can be 0 and then tests the empty target.
      const std::size_t length =
          std::vector<std::size_t>{1, 1, 1, 8, 4096, random() % 5000, 200000}[random() % 7];
      std::vector<std::uint8_t> target(length, 0xEE);
      std::vector<std::uint8_t> expected;
      if (random() % 4 == 0) {
        // From 1 up to 5000 past the file's length, so some jumps land beyond the end.
        const auto position = static_cast<std::int32_t>(1 + random() % (fileBytes + 5000));
        expected = modelRead(static_cast<std::uint64_t>(position - 1), length);
        ReadBytesAt(table_, 3, position, target);
      } else {
        expected = modelRead(modelPosition, length);
        ReadBytesNext(table_, 3, target);
      }
      // Stops at the first difference, since model and table could disagree in the steps that
      // follow.
      ASSERT_EQ(target, expected) << "step " << step;
      ASSERT_EQ(PositionOf(3), modelPosition) << "step " << step;
    }
    // Number 3 must be free before the next size rewrites and reopens R.BIN.
    CloseAllFiles(table_);
  }
}

}  // namespace
}  // namespace zarn
