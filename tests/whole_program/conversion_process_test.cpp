// The whole program as a user runs it, into pipes: exact bytes on standard output, exact font
// files, exit statuses.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/bmp_builder.h"
#include "support/font_expectation.h"
#include "support/process.h"
#include "support/report_line.h"
#include "support/temp_dir.h"

namespace zarn {
namespace {

namespace fs = std::filesystem;
using testing::DistinctPicture;
using testing::IconPicture;
using testing::ProcessOptions;
using testing::ProcessResult;
using testing::RunProgram;
using testing::TempDir;

// A text file reads as an info-header size of 0: not a Windows BMP.
constexpr std::string_view kRefusedNotWindowsBmp =
    "\x07I have a problem -- I could not load the file because...\r\n"
    "I can only process Window BMP style pictures.\r\n";

// The name decides the slot, since the program orders the icons by name and not by when they were
// written.
void PutIcon(const TempDir& dir, const std::string& name, const IconPicture& picture) {
  testing::WriteFile(dir / name, testing::BuildIconBmp(picture));
}

std::vector<std::string> Entries(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified, so the names are sorted before a test compares them. The sort
  // is by byte, which puts ZarnBig.fnt before a.bmp.
  std::sort(names.begin(), names.end());
  return names;
}

// Both font files hold exactly the given pictures, slot by slot.
void ExpectFonts(const TempDir& dir, const std::vector<IconPicture>& slots) {
  // A failed ASSERT leaves only this helper, which keeps it from reading a missing file; the
  // calling test goes on with its next line.
  ASSERT_TRUE(fs::exists(dir / "ZarnBig.fnt"));
  ASSERT_TRUE(fs::exists(dir / "ZarnSmal.fnt"));
  const auto big = testing::ReadFile(dir / "ZarnBig.fnt");
  const auto small = testing::ReadFile(dir / "ZarnSmal.fnt");
  // The sizes are fixed: callers with one icon and with twelve expect the same totals, so unused
  // slots still take up their room.
  EXPECT_EQ(big.size(), 6967u);
  EXPECT_EQ(small.size(), 3511u);
  EXPECT_EQ(testing::FontDifference(big, testing::ExpectedBigFont(slots), 580), "");
  EXPECT_EQ(testing::FontDifference(small, testing::ExpectedSmallFont(slots), 292), "");
}

// Finding nothing to convert is no error: the exit status is 0 and the closing line still appears.
TEST(ConversionProcess, EmptyDirectoryRingsSaysSoAndCreatesNothing) {
  TempDir dir;
  const ProcessResult result = RunProgram(dir.path());
  EXPECT_EQ(result.standardOutput, "\x07I couldent find any Icons!\r\n--Done--\r\n");
  // The expected path is the resolved one, which matters when the temporary directory is reached
  // through a symbolic link.
  EXPECT_EQ(result.standardError, "I couldent find any Icons!  No *.bmp file in " +
                                      fs::canonical(dir.path()).string() + "; nothing written.\n");
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(Entries(dir).empty());
}

// Into pipes the screen is not seen: the account goes to standard error, unbroken, and
// standard output keeps the run's own bytes. Standard error closed, or refusing every write,
// changes nothing else.
TEST(ConversionProcess, TheAccountGoesToStandardErrorAndNothingElseDependsOnIt) {
  TempDir dir;
  testing::WriteFile(dir / "a.bmp", {'t', 'e', 'x', 't'});
  PutIcon(dir, "folder-closed.bmp", DistinctPicture(4));
  const ProcessResult result = RunProgram(dir.path());
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.standardOutput, std::string(kRefusedNotWindowsBmp) + "--Done--\r\n");
  // The refused file keeps slot 1, so the good icon comes second. Its name is too long for eight
  // characters and is listed under its alias with the host name beside it.
  EXPECT_EQ(result.standardError,
            "slot  1  A.BMP         a.bmp  refused: I can only process Window BMP style "
            "pictures.\n"
            "slot  2  FOLDER~1.BMP  folder-closed.bmp\n"
            "--Done--  ZarnBig.fnt and ZarnSmal.fnt written in " +
                fs::canonical(dir.path()).string() + "\n");
  // These bytes are the reference for both later runs, which must produce the same fonts without a
  // usable standard error.
  const auto big = testing::ReadFile(dir / "ZarnBig.fnt");
  const auto small = testing::ReadFile(dir / "ZarnSmal.fnt");

  ProcessOptions closed;
  closed.standardErrorClosed = true;
  ProcessOptions full;
  // Opening this device works, but every write to it fails for lack of space.
  full.standardErrorPath = "/dev/full";
  for (const ProcessOptions& options : {closed, full}) {
    // Without removing the fonts first, files left from the run before would pass the comparison
    // even if this run wrote none.
    fs::remove(dir / "ZarnBig.fnt");
    fs::remove(dir / "ZarnSmal.fnt");
    const ProcessResult again = RunProgram(dir.path(), options);
    EXPECT_EQ(again.exitStatus, 0);
    EXPECT_EQ(again.standardOutput, result.standardOutput);
    EXPECT_EQ(again.standardError, "");
    EXPECT_EQ(testing::ReadFile(dir / "ZarnBig.fnt"), big);
    EXPECT_EQ(testing::ReadFile(dir / "ZarnSmal.fnt"), small);
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"ZarnBig.fnt", "ZarnSmal.fnt", "a.bmp",
                                                      "folder-closed.bmp"}));
  }
}

TEST(ConversionProcess, DirectoriesAndDanglingLinksAreNoIcons) {
  TempDir dir;
  // Both names match the icon pattern, so it is the kind of entry that has to rule them out. The
  // link's target does not exist.
  fs::create_directory(dir / "X.BMP");
  fs::create_symlink("nowhere.bmp", dir / "dangling.bmp");
  const ProcessResult result = RunProgram(dir.path());
  EXPECT_EQ(result.standardOutput, "\x07I couldent find any Icons!\r\n--Done--\r\n");
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"X.BMP", "dangling.bmp"}));
}

TEST(ConversionProcess, OneIconFillsSlotZeroOfBothFiles) {
  TempDir dir;
  const IconPicture picture = DistinctPicture(1);
  PutIcon(dir, "icon.bmp", picture);
  const ProcessResult result = RunProgram(dir.path());
  EXPECT_EQ(result.standardOutput, "--Done--\r\n");
  EXPECT_EQ(result.exitStatus, 0);
  ExpectFonts(dir, {picture});
}

TEST(ConversionProcess, TwelveIconsFillEverySlotInNameOrder) {
  TempDir dir;
  std::vector<IconPicture> pictures;
  for (int i = 11; i >= 0; --i) {  // written in reverse: the listing order must not matter
    // Adding 10 keeps every number at two digits, I10 to I21, so name order is number order. With
    // plain numbers I10 would sort before I2.
    PutIcon(dir, "I" + std::to_string(10 + i) + ".BMP",
            DistinctPicture(static_cast<std::uint8_t>(i)));
  }
  // The expected slots are listed upwards, the opposite of the order in which the files were
  // created.
  for (int i = 0; i < 12; ++i) {
    pictures.push_back(DistinctPicture(static_cast<std::uint8_t>(i)));
  }
  const ProcessResult result = RunProgram(dir.path());
  EXPECT_EQ(result.standardOutput, "--Done--\r\n");
  EXPECT_EQ(result.exitStatus, 0);
  ExpectFonts(dir, pictures);
}

TEST(ConversionProcess, ThirteenIconsEndWithTheReportAndWriteNoFile) {
  TempDir dir;
  // One icon more than the twelve slots can take.
  for (int i = 0; i < 13; ++i) {
    PutIcon(dir, "I" + std::to_string(10 + i) + ".BMP",
            DistinctPicture(static_cast<std::uint8_t>(i)));
  }
  testing::WriteFile(dir / "ZarnBig.fnt", {'o', 'l', 'd'});  // an earlier run's file stays
  const ProcessResult result = RunProgram(dir.path());
  // The report must be the whole output, so the closing "--Done--" line may not appear either.
  EXPECT_TRUE(testing::IsOnlyReportLine(result.standardOutput, "Illegal function call"))
      << result.standardOutput;
  // A fatal error's number is also the exit status, here 5 for an illegal function call.
  EXPECT_EQ(result.exitStatus, 5);
  EXPECT_FALSE(fs::exists(dir / "ZarnSmal.fnt"));
  // The old content shows that the failed run neither emptied nor replaced the file.
  EXPECT_EQ(testing::ReadFile(dir / "ZarnBig.fnt"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
}

// The refused file's slots hold the capture of the canvas, which in piped mode stays blank.
TEST(ConversionProcess, RefusedFileBetweenTwoGoodOnesUsesOneKeyAndTheRunGoesOn) {
  TempDir dir;
  PutIcon(dir, "a.bmp", DistinctPicture(1));
  testing::WriteFile(dir / "b.bmp", {'h', 'e', 'l', 'l', 'o'});
  PutIcon(dir, "c.bmp", DistinctPicture(3));
  // A file as standard input shares its offset with the child: it shows how much was read.
  const TempDir keysDir;
  // The key file lives in a second directory, which keeps the directory being converted to the
  // three input files.
  const fs::path keys = keysDir / "keys";
  testing::WriteFile(keys, {'x', 'y', 'z'});
  const int keyFile = open(keys.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(keyFile, 0);
  ProcessOptions options;
  options.input = testing::StandardInput::Descriptor;
  options.inputDescriptor = keyFile;
  const ProcessResult result = RunProgram(dir.path(), options);
  // An offset of 1 means that the single refusal took only the x. A program that read ahead
  // through a buffer would have moved the offset to 3 and swallowed keys it did not need.
  EXPECT_EQ(lseek(keyFile, 0, SEEK_CUR), 1);
  close(keyFile);

  EXPECT_EQ(result.standardOutput, std::string(kRefusedNotWindowsBmp) + "--Done--\r\n");
  EXPECT_EQ(result.exitStatus, 0);
  // The blank picture in the middle shows that a refused file still uses up its slot and does not
  // pull the third icon forward.
  ExpectFonts(dir, {DistinctPicture(1), IconPicture{}, DistinctPicture(3)});
}

// At the end of standard input (or with none at all) the key wait ends and the conversion is
// finished, instead of ending the run there without the font files.
TEST(ConversionProcess, RefusalWithStandardInputAtItsEndOrClosedStillWritesTheFonts) {
  // The two inputs reach the key wait differently: one is an open stream with no bytes in it, the
  // other has no stream to read at all.
  for (const auto input : {testing::StandardInput::Bytes, testing::StandardInput::Closed}) {
    SCOPED_TRACE(input == testing::StandardInput::Bytes ? "empty input" : "closed input");
    TempDir dir;
    // The bad file sorts first, so the key wait comes while the good icon is still to be
    // converted. A run that stopped there would leave no fonts.
    testing::WriteFile(dir / "a.bmp", {'B', 'A', 'D'});
    PutIcon(dir, "b.bmp", DistinctPicture(2));
    ProcessOptions options;
    options.input = input;
    const ProcessResult result = RunProgram(dir.path(), options);
    EXPECT_EQ(result.standardOutput, std::string(kRefusedNotWindowsBmp) + "--Done--\r\n");
    EXPECT_EQ(result.exitStatus, 0);
    ExpectFonts(dir, {IconPicture{}, DistinctPicture(2)});
  }
}

TEST(ConversionProcess, AReaderThatWentAwayDoesNotStopTheConversion) {
  TempDir dir;
  // An empty file is refused too, which makes the program write to the broken pipe before it
  // reaches the good icon.
  testing::WriteFile(dir / "a.bmp", {});
  PutIcon(dir, "b.bmp", DistinctPicture(2));
  ProcessOptions options;
  // Writing to a pipe without a reader raises SIGPIPE, which by default kills the process. Exit
  // status 0 and complete fonts show that the run outlives it.
  options.outputReaderGone = true;
  const ProcessResult result = RunProgram(dir.path(), options);
  EXPECT_EQ(result.exitStatus, 0);
  ExpectFonts(dir, {IconPicture{}, DistinctPicture(2)});
}

// A closed standard output must not be handed to an icon: the refusal's lines would be
// written into the user's file.
TEST(ConversionProcess, ClosedStandardOutputNeverReachesAnIcon) {
  TempDir dir;
  const std::vector<std::uint8_t> notABitmap = {'n', 'o', 't', ' ', 'a', ' ', 'B', 'M', 'P'};
  testing::WriteFile(dir / "a.bmp", notABitmap);
  PutIcon(dir, "b.bmp", DistinctPicture(2));
  ProcessOptions options;
  // The system gives a newly opened file the lowest free descriptor. With standard output closed
  // that could be number 1, and text meant for the output would land in whichever file got it.
  options.outputClosed = true;
  const ProcessResult result = RunProgram(dir.path(), options);
  EXPECT_EQ(result.exitStatus, 0);
  // The refused file is the one at risk, as it is opened just before its own refusal is printed.
  EXPECT_EQ(testing::ReadFile(dir / "a.bmp"), notABitmap);
  ExpectFonts(dir, {IconPicture{}, DistinctPicture(2)});
}

TEST(ConversionProcess, SlotsFollowByteOrderOfTheUpperCaseNames) {
  // In the first case the names differ at the second character, where '-' sorts before '.' and '.'
  // before '1': A-1, A, A1, then B. In the second, sorting the names as typed would put C.bmp
  // first, while in upper case it comes last.
  const struct {
    std::vector<std::string> hostNames;  // in the order they are created
    std::vector<int> slotOfName;         // slot each name's icon must land in
  } cases[] = {
      {{"B.bmp", "A1.bmp", "A.bmp", "A-1.bmp"}, {3, 2, 1, 0}},
      {{"b.BMP", "C.bmp", "a.Bmp"}, {1, 2, 0}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    std::vector<IconPicture> slots(c.hostNames.size());
    for (std::size_t k = 0; k < c.hostNames.size(); ++k) {
      // A different picture for each name makes an icon in the wrong slot show up as a difference.
      const IconPicture picture = DistinctPicture(static_cast<std::uint8_t>(20 + k));
      PutIcon(dir, c.hostNames[k], picture);
      // The expectation is filled by target slot: in the first case B.bmp is created first, but
      // its picture goes to slot 3.
      slots[static_cast<std::size_t>(c.slotOfName[k])] = picture;
    }
    SCOPED_TRACE(c.hostNames.front());
    EXPECT_EQ(RunProgram(dir.path()).exitStatus, 0);
    ExpectFonts(dir, slots);
  }
}

TEST(ConversionProcess, NameThatIsNoShortNameIsConvertedUnderItsAlias) {
  TempDir dir;
  // Too long and with spaces in it, this name cannot be a DOS name as it stands.
  PutIcon(dir, "my favourite icon.bmp", DistinctPicture(9));
  const ProcessResult result = RunProgram(dir.path());
  EXPECT_EQ(result.standardOutput, "--Done--\r\n");
  ExpectFonts(dir, {DistinctPicture(9)});
  // The icon keeps its host name; the alias serves the run and leaves no file of its own.
  EXPECT_EQ(Entries(dir),
            (std::vector<std::string>{"ZarnBig.fnt", "ZarnSmal.fnt", "my favourite icon.bmp"}));
}

// Names equal but for case map to different DOS names, and each opens its own file.
TEST(ConversionProcess, NamesDifferingOnlyInCaseAreBothConverted) {
  TempDir dir;
  // This needs a filesystem that tells case apart, or the second file would replace the first.
  PutIcon(dir, "a.bmp", DistinctPicture(1));
  PutIcon(dir, "A.BMP", DistinctPicture(2));
  EXPECT_EQ(RunProgram(dir.path()).exitStatus, 0);
  const auto big = testing::ReadFile(dir / "ZarnBig.fnt");
  const auto inOrder = testing::ExpectedBigFont({DistinctPicture(1), DistinctPicture(2)});
  const auto swapped = testing::ExpectedBigFont({DistinctPicture(2), DistinctPicture(1)});
  // Which of the two gets the first slot is left open, so either order passes, but both pictures
  // must be there.
  EXPECT_TRUE(big == inOrder || big == swapped);
  const auto small = testing::ReadFile(dir / "ZarnSmal.fnt");
  // The small font must follow the order found in the big one, so the two files cannot disagree
  // about which icon is in which slot.
  EXPECT_EQ(small, testing::ExpectedSmallFont(
                       big == inOrder ? std::vector{DistinctPicture(1), DistinctPicture(2)}
                                      : std::vector{DistinctPicture(2), DistinctPicture(1)}));
}

TEST(ConversionProcess, ReadOnlyBigFontEndsWithAccessErrorAndLeavesBothFiles) {
  TempDir dir;
  PutIcon(dir, "icon.bmp", DistinctPicture(1));
  testing::WriteFile(dir / "ZarnBig.fnt", {'b', 'i', 'g'});
  testing::WriteFile(dir / "ZarnSmal.fnt", {'s', 'm', 'a', 'l', 'l'});
  // Only the file is read-only, while its directory stays writable. Renaming a new file over it
  // would therefore work on the host, and the test demands that the run respects the file's own
  // mode instead.
  ASSERT_EQ(chmod((dir / "ZarnBig.fnt").c_str(), 0444), 0);
  const ProcessResult result = RunProgram(dir.path());
  EXPECT_TRUE(testing::IsOnlyReportLine(result.standardOutput, "Path/File access error"))
      << result.standardOutput;
  // Again the status is the error's number, 75 for the access error.
  EXPECT_EQ(result.exitStatus, 75);
  EXPECT_EQ(testing::ReadFile(dir / "ZarnBig.fnt"), (std::vector<std::uint8_t>{'b', 'i', 'g'}));
  // The small font could have been written, but a failure on the big one must leave it alone too,
  // or the pair would no longer match.
  EXPECT_EQ(testing::ReadFile(dir / "ZarnSmal.fnt"),
            (std::vector<std::uint8_t>{'s', 'm', 'a', 'l', 'l'}));
}

}  // namespace
}  // namespace zarn
