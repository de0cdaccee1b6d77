/*
 * Checks how icon names are collected from the working directory, how they are sorted, and whether
 * a collected name still opens the right host file. Collecting fills a fixed list of twelve-byte
 * DOS names and a directory that maps them back to host names. Loading needs both: the name from
 * the list, and the directory copied into the open file table first.
 */
#include "conversion/icon_discovery.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "conversion/bitmap_loader.h"
#include "fileio/byte_file.h"
#include "screen/screen.h"
#include "support/bmp_builder.h"
#include "support/recording_console.h"
#include "support/temp_dir.h"

namespace zarn {
namespace {

namespace fs = std::filesystem;
using testing::ScopedWorkingDirectory;
using testing::TempDir;

void Touch(const fs::path& path) {
  testing::WriteFile(path, {});
}

// Gives all twelve bytes, trailing blanks included, so callers can check the padding.
std::string Entry(const IconNameList& list, std::size_t i) {
  return std::string(AsText(list[i]));
}

// The host names behind the entries collected.
std::set<std::string> CollectedHostNames(const TempDir& dir) {
  // Collecting takes no path and reads the working directory, so that has to be switched first.
  const ScopedWorkingDirectory cwd(dir.path());
  IconNameList list{};
  DosDirectory directory;
  const std::int16_t count = CollectIconNames(list, directory);
  std::set<std::string> names;
  for (std::int16_t i = 0; i < count; ++i) {
    const std::string entry = Entry(list, static_cast<std::size_t>(i));
    // Cuts the padding at the first blank. A name that fills all twelve bytes has none: find gives
    // npos and substr keeps the whole entry.
    const std::optional<std::string> host =
        HostNameFor(directory, entry.substr(0, entry.find(' ')));
    // An entry without a host name is kept with a leading '?', so it shows up in a failed
    // comparison instead of being lost.
    names.insert(host.value_or("?unmapped " + entry));
  }
  return names;
}

TEST(CollectIconNames, FindsRegularFilesAndLinksToThemWithABmpExtensionInAnyCase) {
  TempDir dir;
  for (const char* name : {"a.bmp", "B.BMP", "c.Bmp", ".hidden.bmp", "two.dots.bmp", "read.bmp",
                           "notes.txt", "bmp", ".bmp", ".BMP", "x.bmpx", "x.bm", "bmp.txt"}) {
    Touch(dir / name);
  }
  chmod((dir / "read.bmp").c_str(), 0444);
  fs::create_directory(dir / "X.BMP");
  fs::create_symlink("a.bmp", dir / "link.bmp");
  fs::create_symlink("missing.bmp", dir / "dangling.bmp");
  // A link to itself can never be resolved, so asking for its target's type ends in an error,
  // which must only skip the entry.
  fs::create_symlink("loop.bmp", dir / "loop.bmp");
  fs::create_directory_symlink("X.BMP", dir / "dirlink.bmp");
  ASSERT_EQ(mkfifo((dir / "pipe.bmp").c_str(), 0644), 0);
  // A socket, when the path fits an address.
  const std::string socketPath = (dir / "sock.bmp").string();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The strict comparison leaves room for a closing zero, already there because address starts
  // zeroed.
  if (socketPath.size() < sizeof address.sun_path) {
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    const int s = socket(AF_UNIX, SOCK_STREAM, 0);
    // Binding creates the socket's directory entry, and closing the descriptor does not remove it.
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(s);
  }

  // Names that are nothing but an extension, such as .bmp, are left out, while .hidden.bmp has a
  // part before its last dot and counts.
  EXPECT_EQ(CollectedHostNames(dir),
            (std::set<std::string>{"a.bmp", "B.BMP", "c.Bmp", ".hidden.bmp", "two.dots.bmp",
                                   "read.bmp", "link.bmp"}));
}

TEST(CollectIconNames, EmptyDirectoryGivesNoNameAndWritesNoEntry) {
  TempDir dir;
  const ScopedWorkingDirectory cwd(dir.path());
  IconNameList list;
  for (IconName& entry : list) {
    // A visible filler shows whether an entry was written although the count is 0.
    entry.fill('#');
  }
  DosDirectory directory;
  EXPECT_EQ(CollectIconNames(list, directory), 0);
  EXPECT_EQ(Entry(list, 0), "############");
}

TEST(CollectIconNames, EntriesArePaddedWithBlanksToTwelveBytes) {
  TempDir dir;
  Touch(dir / "abcdefgh.bmp");
  Touch(dir / "a.bmp");
  const ScopedWorkingDirectory cwd(dir.path());
  IconNameList list{};
  DosDirectory directory;
  ASSERT_EQ(CollectIconNames(list, directory), 2);
  // The order in which a directory is read is not fixed, so the entries are sorted before they are
  // compared by index.
  SortIconNames(list, 2);
  EXPECT_EQ(Entry(list, 0), "A.BMP       ");
  EXPECT_EQ(Entry(list, 1), "ABCDEFGH.BMP");
}

// An alias must not take the name of another entry of the directory, even one that is no icon.
TEST(CollectIconNames, LongNamesGetAliasesThatOpenTheirOwnFile) {
  TempDir dir;
  testing::WriteFile(dir / "a long icon name.bmp",
                     testing::BuildIconBmp(testing::DistinctPicture(5)));
  Touch(dir / "other.bmp");
  const ScopedWorkingDirectory cwd(dir.path());
  IconNameList list{};
  DosDirectory directory;
  ASSERT_EQ(CollectIconNames(list, directory), 2);
  SortIconNames(list, 2);
  // The alias may sort before or after OTHER.BMP, so it is found as the entry that is not that
  // one.
  const std::string alias = Entry(list, 0) == "OTHER.BMP   " ? Entry(list, 1) : Entry(list, 0);
  EXPECT_NE(alias.find('~'), std::string::npos) << alias;
  EXPECT_EQ(alias.size(), 12u);

  testing::RecordingConsole console;
  Screen screen{ScreenCanvas{}, console};
  SelectGraphicsMode(screen.canvas);
  OpenFileTable files;
  // Without the directory the open would not know the alias and would create a new file under it.
  files.directory = directory;
  LoadBitmap(screen, files, alias);
  EXPECT_EQ(console.output, "");  // loaded, not refused
  EXPECT_NE(screen.canvas.image[RowOffsetBytes(0)], 0);
  // Still two entries: the load opened the existing file and created none.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(CollectIconNames, StopsAtTheListsEnd) {
  TempDir dir;
  for (int i = 0; i < 205; ++i) {
    Touch(dir / ("I" + std::to_string(i) + ".BMP"));
  }
  const ScopedWorkingDirectory cwd(dir.path());
  IconNameList list{};
  DosDirectory directory;
  // The list holds 201 entries, so 4 of the 205 files are left out without an error.
  EXPECT_EQ(CollectIconNames(list, directory), 201);
}

// A file listed and then removed is created empty by the open and refused as not a BMP; the
// empty file stays.
TEST(CollectIconNames, FileThatVanishesBeforeItsLoadIsCreatedEmptyAndRefused) {
  TempDir dir;
  testing::WriteFile(dir / "gone.bmp", testing::BuildIconBmp(testing::DistinctPicture(6)));
  const ScopedWorkingDirectory cwd(dir.path());
  IconNameList list{};
  DosDirectory directory;
  ASSERT_EQ(CollectIconNames(list, directory), 1);
  fs::remove(dir / "gone.bmp");

  testing::RecordingConsole console;
  Screen screen{ScreenCanvas{}, console};
  SelectGraphicsMode(screen.canvas);
  OpenFileTable files;
  files.directory = directory;
  LoadBitmap(screen, files, AsText(list[0]));
  EXPECT_EQ(console.output, "\x07" + std::string(kRefusalFirstLine) + "\r\n" +
                                std::string(RejectReasonLine(RejectReason::NotWindowsBmp)) +
                                "\r\n");
  // The empty file bears the host's lower-case name, so the directory was consulted even though
  // the file was gone.
  ASSERT_TRUE(fs::exists(dir / "gone.bmp"));
  EXPECT_EQ(fs::file_size(dir / "gone.bmp"), 0u);
}

// There must not be more names than the list has entries; those after the last name stay zeroed.
IconNameList ListOf(const std::vector<std::string>& names) {
  IconNameList list{};
  for (std::size_t i = 0; i < names.size(); ++i) {
    list[i] = MakeIconName(names[i]);
  }
  return list;
}

TEST(SortIconNames, OrdersEntriesByUnsignedBytesWhateverTheStartingOrder) {
  // '-' < '.' < '1', blanks count as bytes, lower case after upper, bytes above 127 last.
  const std::vector<std::string> sorted = {"A-1.BMP", "A.BMP", "A1.BMP",  "B.BMP",
                                           "Z.BMP",   "a.bmp", "\xE9.BMP"};
  std::vector<std::string> names = sorted;
  std::mt19937 random(12345);
  for (int round = 0; round < 50; ++round) {
    std::shuffle(names.begin(), names.end(), random);
    IconNameList list = ListOf(names);
    // If bytes were compared as signed, 0xE9 would count as -23 and come first instead of last.
    SortIconNames(list, static_cast<std::int16_t>(names.size()));
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      EXPECT_EQ(Entry(list, i), std::string(AsText(MakeIconName(sorted[i])))) << "entry " << i;
    }
  }
}

TEST(SortIconNames, SortsOnlyTheFirstCountEntries) {
  IconNameList list = ListOf({"C.BMP", "B.BMP", "A.BMP"});
  SortIconNames(list, 2);
  EXPECT_EQ(Entry(list, 0), "B.BMP       ");
  EXPECT_EQ(Entry(list, 1), "C.BMP       ");
  EXPECT_EQ(Entry(list, 2), "A.BMP       ");
  SortIconNames(list, 0);
  SortIconNames(list, 1);
  EXPECT_EQ(Entry(list, 0), "B.BMP       ");
}

TEST(SortIconNames, AFullListComesOutInOrder) {
  std::vector<std::string> names;
  for (int i = 0; i < 201; ++i) {
    // 7919 shares no factor with 1000, so the 201 numbers are all different and come out of order:
    // 0, 919, 838.
    names.push_back("N" + std::to_string((i * 7919) % 1000) + ".BMP");
  }
  IconNameList list = ListOf(names);
  SortIconNames(list, 201);
  std::sort(names.begin(), names.end());  // plain ASCII, so char order is byte order here
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(Entry(list, i), std::string(AsText(MakeIconName(names[i]))));
  }
}

}  // namespace
}  // namespace zarn
