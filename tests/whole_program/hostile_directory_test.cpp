// Hostile directory content under a real run: names no DOS directory could hold, a link loop,
// a directory where a font file belongs, and far more icons than the tables hold. None crashes
// or writes anything but the two font files; each gets its defined outcome.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "conversion/icon_discovery.h"
#include "fileio/dos_names.h"
#include "support/bmp_builder.h"
#include "support/font_expectation.h"
#include "support/process.h"
#include "support/report_line.h"
#include "support/temp_dir.h"
#include "support/tmpfs.h"

namespace zarn {
namespace {

namespace fs = std::filesystem;
using testing::HasReportLine;
using testing::IconPicture;
using testing::TempDir;

std::set<std::string> Entries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST(HostileDirectory, NamesNoDosDirectoryHoldsBecomeAliasesAndConvert) {
  const std::vector<std::string> iconNames = {
      "ctl\x01name.bmp",               // a control character
      std::string(251, 'L') + ".bmp",  // the longest name the host allows
      "a+b.bmp",
      "a,b.bmp",
      "a;b.bmp",
      "a[b].bmp",
      "with blank.bmp",
      "\xff\xfe\x80.bmp",  // not UTF-8
      "*.bmp",             // a wildcard
      "line\nbreak.BMP",
      ".hidden name.bmp",  // a dot file with a name part
      "PLAIN.BMP",         // a short name as it stands
  };
  ASSERT_EQ(iconNames.size(), 12u);
  TempDir dir;
  std::map<std::string, IconPicture> pictureOf;
  for (std::size_t i = 0; i < iconNames.size(); ++i) {
    pictureOf[iconNames[i]] = testing::DistinctPicture(static_cast<std::uint8_t>(i + 1));
    testing::WriteFile(dir / iconNames[i], testing::BuildIconBmp(pictureOf[iconNames[i]]));
  }
  fs::create_symlink("X.BMP", dir / "X.BMP");  // a loop: not a file, not collected
  // The hidden file "bmp": a leading dot starts no extension, so it is no icon.
  testing::WriteFile(dir / ".bmp", testing::BuildIconBmp(testing::DistinctPicture(99)));
  fs::create_directory(dir / "D.BMP");
  ASSERT_EQ(mkfifo((dir / "F.BMP").c_str(), 0644), 0);  // never opened, so never blocks
  const std::set<std::string> before = Entries(dir.path());

  const testing::ProcessResult run = testing::RunProgram(dir.path());
  ASSERT_EQ(run.exitStatus, 0) << run.standardOutput << run.standardError;
  EXPECT_EQ(run.standardOutput.find(" in module BMP-ZARN"), std::string::npos)
      << run.standardOutput;

  // Nothing but the two font files is added, and nothing is renamed or removed.
  std::set<std::string> after = Entries(dir.path());
  after.erase("ZarnBig.fnt");
  after.erase("ZarnSmal.fnt");
  EXPECT_EQ(after, before);

  // The slots follow the sorted DOS names, each a short name or an alias of its host name.
  std::vector<std::string> listed(before.begin(), before.end());
  const DosDirectory directory = MapHostNames(listed);
  std::vector<std::pair<std::string, std::string>> icons;  // DOS name, host name
  for (const DosNameEntry& entry : directory.entries) {
    if (pictureOf.count(entry.hostName)) {
      EXPECT_LE(entry.dosName.size(), 12u);
      EXPECT_EQ(ShortNameOf(entry.dosName), entry.dosName);
      icons.emplace_back(entry.dosName, entry.hostName);
    }
  }
  ASSERT_EQ(icons.size(), iconNames.size());
  std::sort(icons.begin(), icons.end(), [](const auto& a, const auto& b) {
    return std::lexicographical_compare(
        a.first.begin(), a.first.end(), b.first.begin(), b.first.end(), [](char x, char y) {
          return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
  });
  std::vector<IconPicture> slots;
  for (const auto& [dosName, hostName] : icons) {
    slots.push_back(pictureOf[hostName]);
  }
  EXPECT_EQ(testing::FontDifference(testing::ReadFile(dir / "ZarnBig.fnt"),
                                    testing::ExpectedBigFont(slots), 580),
            "");
  EXPECT_EQ(testing::FontDifference(testing::ReadFile(dir / "ZarnSmal.fnt"),
                                    testing::ExpectedSmallFont(slots), 292),
            "");
}

TEST(HostileDirectory, ThreeHundredIconsStopAtTheThirteenthAndWriteNothing) {
  TempDir dir;
  const std::vector<std::uint8_t> icon = testing::BuildIconBmp(testing::DistinctPicture(9));
  for (int i = 0; i < 300; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "I%03d.BMP", i);
    testing::WriteFile(dir / name, icon);
  }
  const std::vector<std::uint8_t> earlierBig(6967, 0x11);
  testing::WriteFile(dir / "ZarnBig.fnt", earlierBig);

  const testing::ProcessResult run = testing::RunProgram(dir.path());
  EXPECT_EQ(run.exitStatus, 5) << run.standardOutput << run.standardError;
  EXPECT_TRUE(HasReportLine(run.standardOutput, "Illegal function call")) << run.standardOutput;
  EXPECT_EQ(testing::ReadFile(dir / "ZarnBig.fnt"), earlierBig);
  EXPECT_FALSE(fs::exists(dir / "ZarnSmal.fnt"));
  EXPECT_EQ(Entries(dir.path()).size(), 301u);
}

// Whatever stands where a font file belongs and is not a plain file is never written into,
// followed or replaced, and a FIFO there does not block the save.
TEST(HostileDirectory, SomethingOtherThanAFileWhereAFontFileBelongsIsRefused) {
  enum class Kind { Directory, LinkToDirectory, LinkToFileOutside, Fifo };
  const std::pair<const char*, Kind> cases[] = {
      {"directory", Kind::Directory},
      {"link to a directory", Kind::LinkToDirectory},
      {"link to a file outside the directory", Kind::LinkToFileOutside},
      {"FIFO", Kind::Fifo},
  };
  for (const auto& [what, kind] : cases) {
    SCOPED_TRACE(what);
    TempDir base;
    const fs::path dir = base / "icons";
    fs::create_directory(dir);
    fs::create_directory(base / "elsewhere");
    const std::vector<std::uint8_t> victim(100, 0x5A);
    testing::WriteFile(base / "victim", victim);
    testing::WriteFile(dir / "A.BMP", testing::BuildIconBmp(testing::DistinctPicture(4)));
    const fs::path font = dir / "ZarnBig.fnt";
    switch (kind) {
      case Kind::Directory: fs::create_directory(font); break;
      case Kind::LinkToDirectory: fs::create_directory_symlink("../elsewhere", font); break;
      case Kind::LinkToFileOutside: fs::create_symlink("../victim", font); break;
      case Kind::Fifo: ASSERT_EQ(mkfifo(font.c_str(), 0644), 0); break;
    }
    const fs::file_type typeBefore = fs::symlink_status(font).type();

    const testing::ProcessResult run = testing::RunProgram(dir);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 75) << run.standardOutput << run.standardError;
    EXPECT_TRUE(HasReportLine(run.standardOutput, "Path/File access error")) << run.standardOutput;
    EXPECT_EQ(fs::symlink_status(font).type(), typeBefore);
    EXPECT_TRUE(fs::is_empty(base / "elsewhere"));
    EXPECT_EQ(testing::ReadFile(base / "victim"), victim);
    EXPECT_FALSE(fs::exists(dir / "ZarnSmal.fnt"));
    EXPECT_EQ(testing::TemporaryFilesIn(dir), std::vector<std::string>{});
  }
}

// A font file the save may not replace ends the run before either file is replaced, whichever of
// the two it is; zarnfont check, asked first, predicts that end.
TEST(HostileDirectory, ARefusedFontFileLeavesBothEarlierFilesAndCheckPredictsIt) {
  enum class Kind { ReadOnly, LinkOutside, Directory, Fifo };
  struct Case {
    const char* what;
    const char* font;
    Kind kind;
  };
  const Case cases[] = {
      {"read-only ZarnSmal.fnt", "ZarnSmal.fnt", Kind::ReadOnly},
      {"ZarnSmal.fnt a link to a file outside", "ZarnSmal.fnt", Kind::LinkOutside},
      {"read-only ZarnBig.fnt", "ZarnBig.fnt", Kind::ReadOnly},
      {"ZarnBig.fnt a directory", "ZarnBig.fnt", Kind::Directory},
      {"ZarnSmal.fnt a FIFO", "ZarnSmal.fnt", Kind::Fifo},
  };
  const std::vector<std::uint8_t> earlierBig(6967, 0x11);
  const std::vector<std::uint8_t> earlierSmall(3511, 0x22);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir base;
    const fs::path dir = base / "icons";
    fs::create_directory(dir);
    testing::WriteFile(base / "victim", earlierSmall);
    testing::WriteFile(dir / "A.BMP", testing::BuildIconBmp(testing::DistinctPicture(4)));
    testing::WriteFile(dir / "ZarnBig.fnt", earlierBig);
    testing::WriteFile(dir / "ZarnSmal.fnt", earlierSmall);
    const fs::path font = dir / c.font;
    switch (c.kind) {
      case Kind::ReadOnly: ASSERT_EQ(chmod(font.c_str(), 0444), 0); break;
      case Kind::LinkOutside:
        fs::remove(font);
        fs::create_symlink("../victim", font);
        break;
      case Kind::Directory:
        fs::remove(font);
        fs::create_directory(font);
        break;
      case Kind::Fifo:
        fs::remove(font);
        ASSERT_EQ(mkfifo(font.c_str(), 0644), 0);
        break;
    }
    testing::ProcessOptions check;
    check.program = ZARNFONT_PATH;
    check.arguments = {"check"};
    const testing::ProcessResult predicted = testing::RunProgram(dir, check);
    EXPECT_EQ(predicted.exitStatus, 75) << predicted.standardOutput << predicted.standardError;
    EXPECT_NE(
        predicted.standardOutput.find(std::string(c.font) + ": fatal: Path/File access error"),
        std::string::npos)
        << predicted.standardOutput;
    EXPECT_NE(predicted.standardOutput.find("bmpzarn would end with \"Path/File access error\" "
                                            "(exit status 75) and write no font file\n"),
              std::string::npos)
        << predicted.standardOutput;

    const testing::ProcessResult run = testing::RunProgram(dir);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 75) << run.standardOutput << run.standardError;
    for (const auto& [name, earlier] :
         {std::pair{"ZarnBig.fnt", earlierBig}, std::pair{"ZarnSmal.fnt", earlierSmall}}) {
      if (fs::is_regular_file(fs::symlink_status(dir / name))) {
        EXPECT_EQ(testing::ReadFile(dir / name), earlier) << name;
      }
    }
    EXPECT_EQ(testing::ReadFile(base / "victim"), earlierSmall);
    EXPECT_EQ(testing::TemporaryFilesIn(dir), std::vector<std::string>{});
  }
}

// A regular file whose reads wait for data (the kernel log: size 0, a read waits for the next
// message) never blocks the run: the icon is what the file gives at once, and is refused.
TEST(HostileDirectory, IconThatWaitsForDataIsReadAsWhatItGivesAtOnce) {
  const int probe = open("/proc/kmsg", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (probe < 0) {
    GTEST_SKIP() << "needs root (and CAP_SYSLOG) to open /proc/kmsg";
  }
  close(probe);
  TempDir dir;
  fs::create_symlink("/proc/kmsg", dir / "KMSG.BMP");
  testing::WriteFile(dir / "Z.BMP", testing::BuildIconBmp(testing::DistinctPicture(3)));
  testing::ProcessOptions options;
  options.timeout = std::chrono::seconds(10);
  const testing::ProcessResult run = testing::RunProgram(dir.path(), options);
  ASSERT_FALSE(run.timedOut) << "the read of the kernel log blocked";
  EXPECT_EQ(run.exitStatus, 0) << run.standardOutput << run.standardError;
  EXPECT_NE(run.standardOutput.find("I can only process Window BMP style pictures."),
            std::string::npos)
      << run.standardOutput;
  EXPECT_TRUE(fs::is_regular_file(dir / "ZarnBig.fnt"));
  EXPECT_TRUE(fs::is_regular_file(dir / "ZarnSmal.fnt"));
}

// A regular file that cannot be read at an offset (the trace pipe: pread fails with ESPIPE, as
// on some FUSE files) is read forward: here it gives nothing at once, so the converter refuses
// it as an empty file and goes on, as zarnfont check says it would.
TEST(HostileDirectory, IconWithoutPositionsIsReadForwardAndCheckAgrees) {
  TempDir dir;
  std::string pipe = "/sys/kernel/tracing/trace_pipe";
  const testing::Tmpfs tracing(dir / "tracing", "", "tracefs");
  if (tracing.mounted()) {
    pipe = (tracing.path() / "trace_pipe").string();
  }
  const int probe = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (probe < 0) {
    GTEST_SKIP() << "no trace pipe to read here: tracefs mount: " << tracing.failure();
  }
  std::uint8_t byte = 0;
  const bool espipe = pread(probe, &byte, 1, 0) < 0 && errno == ESPIPE;
  close(probe);
  if (!espipe) {
    GTEST_SKIP() << pipe << " does not refuse a positioned read here";
  }
  const fs::path icons = dir / "icons";
  fs::create_directory(icons);
  fs::create_symlink(pipe, icons / "TRACE.BMP");
  testing::WriteFile(icons / "Z.BMP", testing::BuildIconBmp(testing::DistinctPicture(3)));
  const testing::ProcessResult run = testing::RunProgram(icons);
  EXPECT_EQ(run.exitStatus, 0) << run.standardOutput << run.standardError;
  EXPECT_EQ(run.standardOutput,
            "\x07I have a problem -- I could not load the file because...\r\n"
            "I can only process Window BMP style pictures.\r\n--Done--\r\n");
  EXPECT_TRUE(fs::is_regular_file(icons / "ZarnBig.fnt"));
  EXPECT_TRUE(fs::is_regular_file(icons / "ZarnSmal.fnt"));

  testing::ProcessOptions check;
  check.program = ZARNFONT_PATH;
  check.arguments = {"check"};
  const testing::ProcessResult checked = testing::RunProgram(icons, check);
  const std::size_t line = checked.standardOutput.find("TRACE.BMP");
  ASSERT_NE(line, std::string::npos) << checked.standardOutput;
  const std::string verdict =
      checked.standardOutput.substr(line, checked.standardOutput.find('\n', line) - line);
  const std::string reason = "refused: I can only process Window BMP style pictures.";
  EXPECT_NE(verdict.find(reason), std::string::npos) << verdict;
  EXPECT_NE(run.standardError.find("TRACE.BMP  " + reason), std::string::npos) << run.standardError;
}

}  // namespace
}  // namespace zarn
