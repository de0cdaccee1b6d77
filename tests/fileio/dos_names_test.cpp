/*
 * Checks the two-way mapping between host file names and DOS 8.3 names. ShortNameOf decides
 * whether a host name already fits once put in upper case; MapHostNames gives a whole set of names
 * their DOS names, falling back on numbered aliases where that fails or the name is taken.
 * HostNameFor and DosNameFor then search the resulting directory in either direction. The mapping
 * depends only on the set of names: short names are settled before aliases, and byte order breaks
 * ties.
 */
#include "fileio/dos_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "fileio/dos_path.h"

namespace zarn {
namespace {

// Turns the entries into a map so that tests can compare whole mappings without regard to entry
// order. Two entries with the same host name would merge, the later one winning.
std::map<std::string, std::string> ByHostName(const DosDirectory& directory) {
  std::map<std::string, std::string> mapping;
  for (const DosNameEntry& entry : directory.entries) {
    mapping[entry.hostName] = entry.dosName;
  }
  return mapping;
}

TEST(ShortNameOf, ValidShortNamesInUpperCase) {
  const std::vector<std::pair<std::string, std::string>> valid = {
      {"a.bmp", "A.BMP"},         {"ABCDEFGH.BMP", "ABCDEFGH.BMP"},
      {"x-1.Bmp", "X-1.BMP"},     {"README", "README"},
      {"a~1.bmp", "A~1.BMP"},     {"!#$%&'()", "!#$%&'()"},
      {"@^_`{}~.b", "@^_`{}~.B"}, {"1.2", "1.2"},
  };
  for (const auto& [host, dos] : valid) {
    EXPECT_EQ(ShortNameOf(host), dos) << host;
  }
  // The rejects cover an empty name, a base over eight bytes, an extension over three, a leading,
  // second or trailing dot, blanks, reserved punctuation, control bytes and bytes above 0x7F.
  const std::vector<std::string> invalid = {
      "",         "ABCDEFGHI.BMP", "a.bmpx",    ".hidden.bmp", "a.b.bmp", "x y.bmp",
      "a+b.bmp",  "a[1].bmp",      "a.",        ".",           "..",      "a;b",
      "\xff.bmp", "\xc3\xa9.bmp",  "a\x01.bmp", "a\x7f.bmp",   "a*.bmp",  "a\\b.bmp",
  };
  for (const std::string& host : invalid) {
    EXPECT_EQ(ShortNameOf(host), std::nullopt) << ::testing::PrintToString(host);
  }
}

TEST(MapHostNames, NamesThatAreNoShortNamesGetNumberedAliases) {
  const std::string longest = std::string(251, 'a') + ".bmp";
  // 251 letters plus the four bytes of ".bmp" reach 255, the usual Linux limit for one path
  // component.
  ASSERT_EQ(longest.size(), 255u);
  const DosDirectory directory = MapHostNames(
      {"long name.bmp", ".hidden.bmp", "a.b.bmp", "x y.bmp", "\xff\xfe.bmp", longest, "b.bmp",
       "no extension here", ".profile", "caf\xc3\xa9 au lait.BMP", "a+b=c.bmp", "x.jpeg"});
  // Blanks and surplus dots vanish, while a run of other unusable bytes becomes one underscore, so
  // the two bytes of an accented letter cost one character. The stem is then cut to leave room for
  // the number: "caf\xc3\xa9 au lait" becomes CAF_AULAIT, then CAF_AU~1. The extension keeps its
  // first three characters, as in JPE; ".profile" has none, its only dot being the leading one.
  const std::map<std::string, std::string> expected = {
      {"long name.bmp", "LONGNA~1.BMP"},
      {".hidden.bmp", "HIDDEN~1.BMP"},
      {"a.b.bmp", "AB~1.BMP"},
      {"x y.bmp", "XY~1.BMP"},
      {"\xff\xfe.bmp", "_~1.BMP"},
      {longest, "AAAAAA~1.BMP"},
      {"b.bmp", "B.BMP"},
      {"no extension here", "NOEXTE~1"},
      {".profile", "PROFIL~1"},
      {"caf\xc3\xa9 au lait.BMP", "CAF_AU~1.BMP"},
      {"a+b=c.bmp", "A_B_C~1.BMP"},
      {"x.jpeg", "X~1.JPE"},
  };
  EXPECT_EQ(ByHostName(directory), expected);
}

TEST(MapHostNames, AliasesNeverCollideWithShortNamesOrEachOther) {
  // "long name.bmp" sorts before "longname2.bmp" because a blank is less than 'n', so it takes the
  // lower of the two free numbers, 2 and 3.
  const DosDirectory directory =
      MapHostNames({"long name.bmp", "LONGNA~1.BMP", "longname2.bmp", "A.BMP", "a.bmp"});
  const std::map<std::string, std::string> expected = {
      {"LONGNA~1.BMP", "LONGNA~1.BMP"},  // a short name keeps itself
      {"long name.bmp", "LONGNA~2.BMP"},
      {"longname2.bmp", "LONGNA~3.BMP"},
      {"A.BMP", "A.BMP"},  // the first in byte order keeps the short name
      {"a.bmp", "A~1.BMP"},
  };
  EXPECT_EQ(ByHostName(directory), expected);
}

TEST(MapHostNames, ManyAliasesOfOneStemShortenTheStem) {
  std::vector<std::string> names;
  for (int i = 0; i < 120; ++i) {
    names.push_back("icon number " + std::to_string(i) + ".bmp");
  }
  const DosDirectory directory = MapHostNames(names);
  ASSERT_EQ(directory.entries.size(), names.size());
  std::set<std::string> dosNames;
  for (const DosNameEntry& entry : directory.entries) {
    dosNames.insert(entry.dosName);
    // Every DOS name opens as itself: it passes the open's checks unchanged.
    const DosPath path = MakeFullDosPath(entry.dosName);
    ASSERT_EQ(path.kind, DosPathKind::File) << entry.dosName;
    ASSERT_EQ(path.parts, std::vector<std::string>{entry.dosName});
    // Eight for the base, one for the dot and three for the extension.
    EXPECT_LE(entry.dosName.size(), 12u);
  }
  // A set drops duplicates, so equal sizes mean that no two files share a DOS name.
  EXPECT_EQ(dosNames.size(), names.size());
  // The base stays at eight characters as the number grows: six letters with ~9, five with ~10,
  // four with ~100.
  EXPECT_TRUE(dosNames.contains("ICONNU~9.BMP"));
  EXPECT_TRUE(dosNames.contains("ICONN~10.BMP"));
  EXPECT_TRUE(dosNames.contains("ICON~100.BMP"));
}

// Stems that differ only past what fits beside two digits share those numbers: each takes the
// lowest one still free, passing over the other stem's and a short name's.
TEST(MapHostNames, StemsThatShareTheirShortenedFormShareItsNumbers) {
  // This is a valid short name, so it holds number 12 for the five-letter stem before any alias is
  // dealt out.
  std::vector<std::string> names = {"ABCDE~12.BMP"};
  for (int i = 1; i <= 10; ++i) {
    names.push_back("abcdea " + std::to_string(i) + ".bmp");
  }
  for (int i = 1; i <= 11; ++i) {
    names.push_back("abcdeb " + std::to_string(i) + ".bmp");
  }
  // Byte order puts "1.bmp" before "10.bmp", and both before "2.bmp", since '.' is less than '0'.
  // That is why the file numbered 9 comes last in each group.
  const std::map<std::string, std::string> mapped = ByHostName(MapHostNames(names));
  // In byte order "abcdea 9" is the tenth of its stem, "abcdeb 8" and "abcdeb 9" the last two.
  EXPECT_EQ(mapped.at("abcdea 1.bmp"), "ABCDEA~1.BMP");
  EXPECT_EQ(mapped.at("abcdea 9.bmp"), "ABCDE~10.BMP");
  EXPECT_EQ(mapped.at("abcdeb 7.bmp"), "ABCDEB~9.BMP");
  // Number 10 went to "abcdea 9.bmp", so this tenth name of its stem gets 11. The next one finds
  // 12 held by the short name and moves on to 13.
  EXPECT_EQ(mapped.at("abcdeb 8.bmp"), "ABCDE~11.BMP");
  EXPECT_EQ(mapped.at("abcdeb 9.bmp"), "ABCDE~13.BMP");
  EXPECT_EQ(mapped.at("ABCDE~12.BMP"), "ABCDE~12.BMP");
}

TEST(MapHostNames, SameSetOfNamesGivesTheSameMappingInAnyOrderSortedByHostName) {
  // The names are chosen to compete: two differ only in case, \x80 and \x81 both reduce to an
  // underscore, and "z z z.bmp" shares its stem with the short name "zzz.bmp". An outcome that
  // hung on input order would show here.
  std::vector<std::string> names = {"b.bmp",    "long name.bmp", "long name 2.bmp", "LONGNA~1.BMP",
                                    "a.bmp",    "A.BMP",         ".x.bmp",          "x.bmp",
                                    "\x80.bmp", "\x81.bmp",      "z z z.bmp",       "zzz.bmp"};
  const DosDirectory reference = MapHostNames(names);
  // Callers look entries up by host name with a binary search.
  EXPECT_TRUE(std::is_sorted(
      reference.entries.begin(), reference.entries.end(),
      [](const DosNameEntry& a, const DosNameEntry& b) { return a.hostName < b.hostName; }));
  // The fixed seed makes a failing order repeatable. Each round shuffles the previous round's
  // order further.
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    std::shuffle(names.begin(), names.end(), random);
    const DosDirectory shuffled = MapHostNames(names);
    // Must stop the test on a mismatch, because the loop below indexes both lists up to the
    // reference's size.
    ASSERT_EQ(shuffled.entries.size(), reference.entries.size());
    for (std::size_t i = 0; i < reference.entries.size(); ++i) {
      EXPECT_EQ(shuffled.entries[i].hostName, reference.entries[i].hostName);
      EXPECT_EQ(shuffled.entries[i].dosName, reference.entries[i].dosName);
    }
  }
}

TEST(MapHostNames, LeavesOutNamesNoEntryCanHave) {
  const DosDirectory directory =
      MapHostNames({"", ".", "..", "../up.bmp", "sub/a.bmp", std::string("a.bmp\0x", 7), "b.bmp"});
  const std::map<std::string, std::string> expected = {{"b.bmp", "B.BMP"}};
  EXPECT_EQ(ByHostName(directory), expected);
}

TEST(HostNameFor, LooksUpIgnoringCaseAndTrailingBlanks) {
  const DosDirectory directory = MapHostNames({"long name.bmp", "a.bmp"});
  EXPECT_EQ(HostNameFor(directory, "LONGNA~1.BMP"), "long name.bmp");
  EXPECT_EQ(HostNameFor(directory, "longna~1.bmp"), "long name.bmp");
  EXPECT_EQ(HostNameFor(directory, "A.BMP       "), "a.bmp");
  EXPECT_EQ(HostNameFor(directory, "a.bmp"), "a.bmp");
  EXPECT_EQ(HostNameFor(directory, "B.BMP"), std::nullopt);
  // A key that is merely the beginning of a DOS name finds nothing.
  EXPECT_EQ(HostNameFor(directory, "A.BM"), std::nullopt);
  EXPECT_EQ(HostNameFor(directory, "long name.bmp"), std::nullopt);  // host names are no keys
}

TEST(DosNameFor, LooksUpTheExactHostName) {
  const DosDirectory directory = MapHostNames({"long name.bmp", "a.bmp", "b.BMP"});
  EXPECT_EQ(DosNameFor(directory, "long name.bmp"), "LONGNA~1.BMP");
  EXPECT_EQ(DosNameFor(directory, "a.bmp"), "A.BMP");
  EXPECT_EQ(DosNameFor(directory, "b.BMP"), "B.BMP");
  EXPECT_EQ(DosNameFor(directory, "A.BMP"), std::nullopt);  // the host's bytes, case and all
  EXPECT_EQ(DosNameFor(directory, "c.bmp"), std::nullopt);
}

}  // namespace
}  // namespace zarn
