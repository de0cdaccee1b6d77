/*
 * Holds the terminfo reader against the curses library of the host. TerminfoSearchPaths names the
 * files to try for a type, ParseTerminfo turns a file's bytes into a TerminfoEntry, and
 * ReadTerminfoFile gives the entry for the type in TERM; LibraryEntry fills the same structure
 * from the library for comparison. An empty path list or a missing entry means that the type is
 * left to the library. The reader and the library both depend on environment variables, which
 * belong to the whole process, so the tests set them through ScopedEnvironment before they search
 * or load.
 */
#include "platform/terminal/posix/terminfo_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "whole_program/terminal_expectations.h"

// The terminfo headers define a macro for every capability name; they come last.
#include <curses.h>
#include <term.h>
#undef columns
#undef lines

namespace zarn::platform {
namespace {

using testing::TempDir;

// Sets and unsets variables for one test, putting them back afterwards.
using Variables = std::map<std::string, std::optional<std::string>>;

// Objects may be nested, even over the same variable: they are destroyed in reverse order, so the
// inner one puts back what the outer one had set.
class ScopedEnvironment {
 public:
  explicit ScopedEnvironment(const std::map<std::string, std::optional<std::string>>& values) {
    for (const auto& [name, value] : values) {
      // The old value is copied into saved_ before Set runs, because setenv and unsetenv may
      // invalidate the pointer that getenv returned.
      const char* before = std::getenv(name.c_str());
      saved_[name] = before == nullptr ? std::nullopt : std::optional<std::string>(before);
      Set(name, value);
    }
  }
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) {
      Set(name, value);
    }
  }
  // A copy would put the variables back a second time, possibly over values set since.
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  static void Set(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
      // The 1 asks for overwriting; with 0 a variable that is already set would keep its value.
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }

  // No value means the variable was not set before, so the destructor unsets it. Setting it to an
  // empty string would be a different state, as TERMINFO and HOME show below.
  std::map<std::string, std::optional<std::string>> saved_;
};

// The environment under which the reader answers for the library.
std::map<std::string, std::optional<std::string>> PlainEnvironment(
    std::optional<std::string> terminfo, std::optional<std::string> home) {
  // The variables without a value are unset, not merely left out: a LINES or TERMINFO_DIRS
  // inherited from the shell would make TerminfoSearchPaths return nothing and the tests depend on
  // who runs them.
  return {{"TERMINFO", std::move(terminfo)},
          {"HOME", std::move(home)},
          {"TERMINFO_DIRS", std::nullopt},
          {"TERMCAP", std::nullopt},
          {"LINES", std::nullopt},
          {"COLUMNS", std::nullopt},
          {"CC", std::nullopt}};
}

// What the library itself reads for type, on a descriptor without a window size; none where it
// refuses the type.
std::optional<TerminfoEntry> LibraryEntry(const std::string& type) {
  // On a real terminal the library could report the size of the window as cols and lines in place
  // of the description's numbers.
  const int noWindow = open("/dev/null", O_WRONLY);
  int status = 0;
  // With a status pointer, setupterm returns an error for a type it refuses; with a null one it
  // would print a message and end the test program.
  const bool loaded = setupterm(type.c_str(), noWindow, &status) == OK;
  close(noWindow);
  if (!loaded) {
    return std::nullopt;
  }
  TerminfoEntry entry;
  for (std::size_t i = 0; i < kTerminfoStrings; ++i) {
    const char* value = tigetstr(kTerminfoStringPlaces[i].name);
    // tigetstr returns null for a capability the type lacks and (char*)-1 for a name that is no
    // string capability. The second is not an address that may be read, so both leave the entry's
    // string at its default.
    if (value != nullptr && value != reinterpret_cast<const char*>(-1)) {
      entry.strings[i] = value;
    }
  }
  // tigetflag can also return -1, for a name that is no flag, and that must not count as true.
  entry.genericType = tigetflag("gn") > 0;
  entry.hardCopy = tigetflag("hc") > 0;
  entry.columns = tigetnum("cols");
  entry.lines = tigetnum("lines");
  // Frees what setupterm allocated; the loop over the installed types would otherwise pile up one
  // description after another.
  del_curterm(cur_term);
  return entry;
}

void ExpectSameEntry(const TerminfoEntry& read, const TerminfoEntry& library) {
  for (std::size_t i = 0; i < kTerminfoStrings; ++i) {
    // Both entries follow the order of kTerminfoStringPlaces, so i stands for the same capability
    // in each.
    EXPECT_EQ(read.strings[i], library.strings[i]) << kTerminfoStringPlaces[i].name;
  }
  EXPECT_EQ(read.genericType, library.genericType);
  EXPECT_EQ(read.hardCopy, library.hardCopy);
  // Where the description has no size, the library gives 80 x 24.
  EXPECT_EQ(read.columns > 0 ? read.columns : 80, library.columns);
  EXPECT_EQ(read.lines > 0 ? read.lines : 24, library.lines);
}

// Takes the first path that exists, so the caller must have set the environment already. A type
// without a file is recorded as a failure but does not stop the caller, which goes on with no
// bytes.
std::vector<std::uint8_t> EntryBytes(const std::string& type) {
  for (const std::string& path : TerminfoSearchPaths(type)) {
    if (std::filesystem::exists(path)) {
      return testing::ReadFile(path);
    }
  }
  ADD_FAILURE() << "no description of " << type;
  return {};
}

TEST(TerminfoFile, CapabilityPlacesAreTheLibrarysOwn) {
  // strnames lists the names in the order of the compiled format, so an index is also a position
  // in the file. A wrong one would quietly yield the string of another capability.
  for (const TerminfoStringPlace& place : kTerminfoStringPlaces) {
    EXPECT_STREQ(strnames[place.index], place.name);
  }
  EXPECT_STREQ(boolnames[kGenericTypeFlag], "gn");
  EXPECT_STREQ(boolnames[kHardCopyFlag], "hc");
  EXPECT_STREQ(numnames[kColumnsNumber], "cols");
  EXPECT_STREQ(numnames[kLinesNumber], "lines");
}

// Every installed description, in both number formats, with and without extended capabilities,
// and types whose strings carry padding: the reader gives what the library gives.
TEST(TerminfoFile, EveryInstalledDescriptionReadsAsTheLibraryReadsIt) {
  // An empty home directory keeps the user's own ~/.terminfo out of the search, which leaves the
  // system's places.
  TempDir home;
  const ScopedEnvironment environment(PlainEnvironment(std::nullopt, home.path().string()));
  std::vector<std::string> types;
  for (const std::string_view directory :
       {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    if (!std::filesystem::is_directory(directory)) {
      continue;
    }
    // Descriptions lie one level down, in a directory for the first letter, such as x/xterm. A
    // type found under two of the roots is listed twice; each time EntryBytes reads the copy that
    // comes first in the search.
    for (const auto& letter : std::filesystem::directory_iterator(directory)) {
      if (letter.is_directory()) {
        for (const auto& file : std::filesystem::directory_iterator(letter.path())) {
          types.push_back(file.path().filename().string());
        }
      }
    }
  }
  // Without this the test would pass on a host with no descriptions, having compared nothing.
  ASSERT_GT(types.size(), 2u) << "hardly any terminal descriptions installed";
  for (const std::string& type : types) {
    SCOPED_TRACE(type);
    const std::optional<TerminfoEntry> read = ParseTerminfo(EntryBytes(type));
    ASSERT_TRUE(read.has_value());
    const std::optional<TerminfoEntry> library = LibraryEntry(type);
    // The reader still parses a generic or hard-copy type, which setupterm turns away. The flags
    // must then be set, since they are the only accepted reasons for a refusal.
    if (!library) {
      EXPECT_TRUE(read->genericType || read->hardCopy) << "refused by the library";
      continue;
    }
    ExpectSameEntry(*read, *library);
  }
}

TEST(TerminfoFile, TheSearchIsTheLibrarysOrder) {
  TempDir home;
  {
    const ScopedEnvironment environment(PlainEnvironment("/own/types", home.path().string()));
    const std::vector<std::string> expected = {
        "/own/types/x/xterm", home.path().string() + "/.terminfo/x/xterm", "/etc/terminfo/x/xterm",
        "/lib/terminfo/x/xterm", "/usr/share/terminfo/x/xterm"};
    EXPECT_EQ(TerminfoSearchPaths("xterm"), expected);
  }
  // The system's places as the library lists them, in its order.
  const ScopedEnvironment environment(PlainEnvironment(std::nullopt, std::nullopt));
  const std::vector<std::string> paths = TerminfoSearchPaths("vt100");
  // The child process inherits the environment set above, so infocmp lists its places under the
  // same variables as the reader.
  FILE* listing = popen("infocmp -D 2>/dev/null", "r");
  ASSERT_NE(listing, nullptr);
  std::vector<std::string> libraryPlaces;
  char line[4096];
  while (std::fgets(line, sizeof line, listing) != nullptr) {
    std::string place(line);
    // For a line holding just a newline, find_last_not_of gives npos, and npos + 1 wraps to 0, so
    // the whole string is erased.
    place.erase(place.find_last_not_of('\n') + 1);
    libraryPlaces.push_back(place + "/v/vt100");
  }
  if (pclose(listing) != 0 || libraryPlaces.empty()) {
    GTEST_SKIP() << "infocmp -D lists no places";
  }
  std::size_t at = 0;
  for (const std::string& place : libraryPlaces) {
    // The index only moves forward, so the library's places must appear in paths in the same
    // order, though paths may hold others between them. It stays on a match, which lets a place
    // listed twice match the same path again.
    while (at < paths.size() && paths[at] != place) {
      ++at;
    }
    EXPECT_LT(at, paths.size()) << place << " is not searched, or not in the library's order";
  }
}

// Where the library would read the environment otherwise, or a name it takes otherwise, the
// reader leaves the search to it.
TEST(TerminfoFile, NoSearchWhereTheLibraryWouldLookElsewhere) {
  const struct {
    const char* variable;
    const char* value;
  } settings[] = {{"TERMINFO_DIRS", "/own/types"},
                  {"LINES", "30"},
                  {"COLUMNS", "100"},
                  {"TERMINFO", ""},
                  {"HOME", ""}};
  for (const auto& setting : settings) {
    SCOPED_TRACE(setting.variable);
    auto values = PlainEnvironment(std::nullopt, "/home/user");
    // Changes one variable of an otherwise plain environment, so an empty result comes from that
    // variable. For TERMINFO and HOME the value is set but empty, which differs from unset.
    values[setting.variable] = setting.value;
    const ScopedEnvironment environment(values);
    EXPECT_TRUE(TerminfoSearchPaths("xterm").empty());
  }
  const ScopedEnvironment environment(PlainEnvironment(std::nullopt, "/home/user"));
  // The type becomes the end of a path, so a slash in it would lead to a file other than first
  // letter and name.
  for (const char* type : {"", "../xterm", "x/term", ".hidden", "a b"}) {
    EXPECT_TRUE(TerminfoSearchPaths(type).empty()) << type;
  }
}

// TERMINFO comes first, then $HOME/.terminfo; a place that is a file (a database) or a type the
// library refuses (generic, or with a command character and CC set) is left to the library.
TEST(TerminfoFile, TheFirstPlaceWinsAndOnlyAPlainDescriptionIsRead) {
  TempDir own;
  TempDir home;
  const std::string homeTypes = (home.path() / ".terminfo").string();
  std::filesystem::create_directory(homeTypes);
  // Both places describe zt, with different cup strings, so the string that comes back tells which
  // file was read.
  ASSERT_TRUE(testing::CompileTerminalType(own.path(), "zt|own,\n\tcup=OWN%p1%d;%p2%d,\n"))
      << "tic could not compile a terminal description";
  ASSERT_TRUE(testing::CompileTerminalType(homeTypes,
                                           "zt|home,\n\tcup=HOME%p1%d;%p2%d,\n"
                                           "zg|generic,\n\tgn, cup=G%p1%d;%p2%d,\n"
                                           "zc|settable command character,\n"
                                           "\tcmdch=#, cup=#%p1%d;%p2%d,\n"));
  // Holds for the rest of the test, since PlainEnvironment does not name TERM; the inner scopes
  // that change it put zt back.
  const ScopedEnvironment term(Variables{{"TERM", "zt"}});
  // Tells apart no entry, "(left)", and an entry without cup, an empty string.
  const auto cup = [](const std::optional<TerminfoEntry>& entry) -> std::string {
    return entry ? entry->String(TerminfoString::CursorAddress).value_or("") : "(left)";
  };
  {
    const ScopedEnvironment environment(
        PlainEnvironment(own.path().string(), home.path().string()));
    EXPECT_EQ(cup(ReadTerminfoFile()), "OWN%p1%d;%p2%d");
  }
  {
    const ScopedEnvironment environment(PlainEnvironment(std::nullopt, home.path().string()));
    EXPECT_EQ(cup(ReadTerminfoFile()), "HOME%p1%d;%p2%d");
    const ScopedEnvironment generic(Variables{{"TERM", "zg"}});
    EXPECT_EQ(cup(ReadTerminfoFile()), "(left)");
  }
  {
    auto values = PlainEnvironment(std::nullopt, home.path().string());
    values["TERM"] = "zc";
    const ScopedEnvironment environment(values);
    // With CC unset, the # named by cmdch stays in the string. With CC set, the library would put
    // CC's character in its place, so the reader leaves the type alone.
    EXPECT_EQ(cup(ReadTerminfoFile()), "#%p1%d;%p2%d");
    const ScopedEnvironment commandCharacter(Variables{{"CC", "!"}});
    EXPECT_EQ(cup(ReadTerminfoFile()), "(left)");
  }
  const std::string database = (own.path() / "types.db").string();
  testing::WriteFile(database, "not a directory");
  // The home directory still holds a readable zt, but the search must not pass over the file in
  // TERMINFO to reach it.
  const ScopedEnvironment environment(PlainEnvironment(database, home.path().string()));
  EXPECT_EQ(cup(ReadTerminfoFile()), "(left)");
}

// A description cut short, of another format, or pointing outside its own table is not read.
TEST(TerminfoFile, ADescriptionNotWellFormedIsNotRead) {
  TempDir home;
  const ScopedEnvironment environment(PlainEnvironment(std::nullopt, home.path().string()));
  const std::vector<std::uint8_t> whole = EntryBytes("xterm");
  // The unchanged bytes must parse, or the refusals below would prove nothing about the edits.
  ASSERT_TRUE(ParseTerminfo(whole).has_value());
  using Edits = std::vector<std::pair<std::size_t, std::vector<std::uint8_t>>>;
  // Overwrites bytes in place and keeps the length, so each edit has to fit inside the file.
  const auto with = [&](const Edits& edits) {
    std::vector<std::uint8_t> bytes = whole;
    for (const auto& [at, replacement] : edits) {
      std::copy(replacement.begin(), replacement.end(), bytes.begin() + static_cast<long>(at));
    }
    return bytes;
  };
  // The format stores 16-bit numbers with the low byte first: 0x2C 0x01 is 0x012C, or 300.
  const auto field = [&](std::size_t at) { return std::size_t{whole[at]} | (whole[at + 1] << 8); };
  // The header is six 16-bit numbers, 12 bytes. Behind it come the names (size at byte 2) and one
  // byte for each flag (count at byte 4). The numbers start at an even offset: 12 + 41 + 38 = 91
  // would become 92. Two bytes for each number is right only for a description in the 16-bit
  // number format.
  std::size_t offsets = 12 + field(2) + field(4);
  offsets += offsets % 2;
  offsets += 2 * field(6);
  // cup is string number 10, and each string has a two-byte offset into the table.
  const std::size_t cupOffset = offsets + 2 * 10;
  const std::size_t tableEnd = offsets + 2 * field(8) + field(10);
  // The offset of the table's last byte, low byte first: a table of 0x0300 bytes gives 0xFF 0x02.
  const std::vector<std::uint8_t> lastOfTable = {static_cast<std::uint8_t>((field(10) - 1) & 0xFF),
                                                 static_cast<std::uint8_t>((field(10) - 1) >> 8)};
  // As signed numbers, 0xFFFF is -1 and 0xFFFE is -2, the format's marks for an absent and a
  // cancelled string; 0xFFFD, or -3, means neither. The last case needs both edits: cup pointing
  // at the final NUL alone would be a valid empty string, but with 'x' there the string runs out
  // of the table.
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"cut inside the header", std::vector<std::uint8_t>(whole.begin(), whole.begin() + 11)},
      {"cut inside the offsets",
       std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(cupOffset))},
      {"cut inside the extension", std::vector<std::uint8_t>(whole.begin(), whole.end() - 1)},
      {"another magic number", with({{0, {0x1B, 0x02}}})},
      {"a negative count", with({{8, {0xFF, 0xFF}}})},
      {"an offset past the table", with({{cupOffset, {0xFF, 0x7F}}})},
      {"an offset of another negative value", with({{cupOffset, {0xFD, 0xFF}}})},
      {"a string not ended within the table",
       with({{cupOffset, lastOfTable}, {tableEnd - 1, {'x'}}})},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(ParseTerminfo(c.bytes).has_value()) << c.what;
  }
}

}  // namespace
}  // namespace zarn::platform
