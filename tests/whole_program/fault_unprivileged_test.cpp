// The run as an unprivileged user (nobody) facing files and directories it may not use: each
// refusal ends the run with the error of the failure tables, and nothing it may not write is
// replaced.
#include <pwd.h>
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
using testing::HasReportLine;
using testing::kEarlierBig;
using testing::kEarlierSmall;
using testing::ProcessOptions;
using testing::ProgramChild;
using testing::TempDir;

// Two tests build a directory tree as root, then start the converter in it under another user's
// ids and judge its exit status, its output and the files left behind. The first walks a table of
// settings, each with a fresh tree and one obstacle, and expects status 75 with the earlier font
// files intact or none created. The second puts the obstacle above the working directory and
// expects a full save. Ownership and modes must be set before the child starts, because the child
// no longer has root's power to pass them.
constexpr int kPathFileAccessError = 75;

struct Unprivileged {
  uid_t uid;
  gid_t gid;
};

// Gives no value unless the tests run as root, since chown and the change of user need it. An
// entry with uid 0 is turned down too: root passes permission checks, so no refusal would occur.
std::optional<Unprivileged> Nobody() {
  if (geteuid() != 0) {
    return std::nullopt;
  }
  const passwd* entry = getpwnam("nobody");
  if (entry == nullptr || entry->pw_uid == 0) {
    return std::nullopt;
  }
  // The ids are copied out because getpwnam returns storage that a later call may overwrite.
  return Unprivileged{entry->pw_uid, entry->pw_gid};
}

enum class Setting {
  UnreadableIcon,
  UnlistableDirectory,
  UnwritableDirectory,
  ReadOnlyFontFile,
  ForeignFontFile,
  ForeignSmallFontFileInStickyDirectory
};

struct UnprivilegedCase {
  const char* what;
  Setting setting;
};

// Each case builds its own TempDir, so modes and owners set for one case cannot leak into the
// next.
TEST(UnprivilegedUser, RefusedAccessEndsTheRunAndReplacesNothing) {
  const std::optional<Unprivileged> nobody = Nobody();
  if (!nobody) {
    GTEST_SKIP() << "needs root to run the program as the user nobody";
  }
  // The first case runs no zarnfont check, so a temporary directory that nobody cannot reach leads
  // to the skip below before a check could report a failure.
  const UnprivilegedCase cases[] = {
      {"icon of mode 000: reading denied", Setting::UnreadableIcon},
      {"directory the user may enter but not list", Setting::UnlistableDirectory},
      {"directory the user may not write", Setting::UnwritableDirectory},
      {"earlier ZarnBig.fnt without write permission", Setting::ReadOnlyFontFile},
      {"earlier ZarnBig.fnt of another user, in a directory the user may write",
       Setting::ForeignFontFile},
      {"ZarnSmal.fnt of another user, writable by all, in a sticky directory: its rename would "
       "fail after the user's own ZarnBig.fnt was replaced",
       Setting::ForeignSmallFontFileInStickyDirectory},
  };
  for (const UnprivilegedCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The program runs from a copy beside the icon directory, so that the user can reach it
    // wherever the build lies.
    TempDir base;
    // Root owns this directory, so nobody gets the last digit: 5 is read plus search, enough to
    // reach the programs and the icon directory.
    ASSERT_EQ(chmod(base.path().c_str(), 0755), 0);
    const fs::path program = base / "bmpzarn";
    fs::copy_file(BMPZARN_PATH, program);
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    const fs::path companion = base / "zarnfont";
    fs::copy_file(ZARNFONT_PATH, companion);
    ASSERT_EQ(chmod(companion.c_str(), 0755), 0);
    const fs::path dir = base / "icons";
    fs::create_directory(dir);
    const fs::path icon = dir / "A.BMP";
    testing::WriteFile(icon, testing::BuildIconBmp(testing::DistinctPicture(5)));
    const bool earlierFiles = c.setting == Setting::ReadOnlyFontFile ||
                              c.setting == Setting::ForeignFontFile ||
                              c.setting == Setting::ForeignSmallFontFileInStickyDirectory;
    if (earlierFiles) {
      testing::WriteFile(dir / "ZarnBig.fnt", kEarlierBig);
      testing::WriteFile(dir / "ZarnSmal.fnt", kEarlierSmall);
      // With ZarnSmal.fnt in nobody's hands, only ZarnBig.fnt stands in the way in the read-only
      // and foreign cases. The sticky case gives it back to root further down.
      ASSERT_EQ(chown((dir / "ZarnSmal.fnt").c_str(), nobody->uid, nobody->gid), 0);
    }
    // Nobody is judged by the last digit. 0755 leaves 5, read and search without write; 0733
    // leaves 3, write and search without read, so files can be opened by name but not listed. The
    // leading 1 of 01777 is the sticky bit: only the owner of a file or of the directory, or root,
    // may rename over or remove it. The other settings use 0777, so that the refusal comes from a
    // file and not from the directory.
    const mode_t dirMode = c.setting == Setting::UnwritableDirectory                     ? 0755
                           : c.setting == Setting::UnlistableDirectory                   ? 0733
                           : c.setting == Setting::ForeignSmallFontFileInStickyDirectory ? 01777
                                                                                         : 0777;
    ASSERT_EQ(chmod(dir.c_str(), dirMode), 0);
    switch (c.setting) {
      case Setting::UnreadableIcon: ASSERT_EQ(chmod(icon.c_str(), 0), 0); break;
      case Setting::UnlistableDirectory:
      case Setting::UnwritableDirectory: break;
      case Setting::ReadOnlyFontFile:
        ASSERT_EQ(chown((dir / "ZarnBig.fnt").c_str(), nobody->uid, nobody->gid), 0);
        // Nobody owns the file but has no write bit. A rename in a 0777 directory would still
        // succeed, so the expected refusal depends on the file's own mode being respected.
        ASSERT_EQ(chmod((dir / "ZarnBig.fnt").c_str(), 0444), 0);
        break;
      case Setting::ForeignFontFile:
        ASSERT_EQ(chmod((dir / "ZarnBig.fnt").c_str(), 0644), 0);  // root's
        break;
      case Setting::ForeignSmallFontFileInStickyDirectory:
        // ZarnBig.fnt alone could be replaced here. Mode 0666 makes ZarnSmal.fnt writable too, so
        // only its owner and the sticky bit forbid the rename, and that must be noticed before the
        // first file is replaced.
        ASSERT_EQ(chown((dir / "ZarnBig.fnt").c_str(), nobody->uid, nobody->gid), 0);
        ASSERT_EQ(chown((dir / "ZarnSmal.fnt").c_str(), 0, 0), 0);
        ASSERT_EQ(chmod((dir / "ZarnSmal.fnt").c_str(), 0666), 0);
        break;
    }

    ProcessOptions setup;
    setup.userId = nobody->uid;
    setup.groupId = nobody->gid;
    // zarnfont check, asked first, predicts the run's end where the save is what refuses.
    if (c.setting != Setting::UnlistableDirectory && c.setting != Setting::UnreadableIcon) {
      // The copy keeps the user and group ids, so the check meets the same permissions as the run
      // it predicts.
      ProcessOptions check = setup;
      check.program = companion.string();
      check.arguments = {"check"};
      const testing::ProcessResult predicted = testing::RunProgram(dir, check);
      EXPECT_EQ(predicted.exitStatus, kPathFileAccessError)
          << predicted.standardOutput << predicted.standardError;
    }
    setup.program = program.string();
    ProgramChild child(dir, setup);
    const int status = child.Finish();
    // These statuses tell a child that never started the program from the program's own end, so
    // they are sorted out before status 75 is expected. The skip leaves the whole test, not just
    // this case.
    if (status == testing::kChildCannotEnterDirectory) {
      GTEST_SKIP() << "nobody cannot reach the temporary directory " << base.path()
                   << " (set TMPDIR to a directory every user may enter)";
    }
    ASSERT_NE(status, testing::kChildCannotSetUp) << "could not become nobody";
    ASSERT_NE(status, testing::kChildCannotExec) << "nobody may not run " << program;
    EXPECT_EQ(status, kPathFileAccessError) << child.output() << child.errors();
    EXPECT_TRUE(HasReportLine(child.output(), "Path/File access error")) << child.output();
    if (earlierFiles) {
      // The test reads as root, so the modes set above do not hinder it. These comparisons also
      // cover the earlier check, which ran in the same directory.
      EXPECT_EQ(testing::ReadFile(dir / "ZarnBig.fnt"), kEarlierBig);
      EXPECT_EQ(testing::ReadFile(dir / "ZarnSmal.fnt"), kEarlierSmall);
    } else {
      EXPECT_FALSE(fs::exists(dir / "ZarnBig.fnt"));
      EXPECT_FALSE(fs::exists(dir / "ZarnSmal.fnt"));
    }
    EXPECT_EQ(testing::TemporaryFilesIn(dir), std::vector<std::string>{});
  }
}

// The working directory lies under a parent the user may not search: only paths relative to it
// reach the icons and the font files, and the save uses nothing else.
TEST(UnprivilegedUser, SavesUnderAParentItMayNotSearch) {
  const std::optional<Unprivileged> nobody = Nobody();
  if (!nobody) {
    GTEST_SKIP() << "needs root to run the program as the user nobody";
  }
  TempDir base;
  ASSERT_EQ(chmod(base.path().c_str(), 0755), 0);
  // The program lies outside the closed directory, because it is started when the child is already
  // nobody.
  const fs::path program = base / "bmpzarn";
  fs::copy_file(BMPZARN_PATH, program);
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  const fs::path closed = base / "closed";
  const fs::path dir = closed / "icons";
  fs::create_directories(dir);
  ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
  testing::WriteFile(dir / "A.BMP", testing::BuildIconBmp(testing::DistinctPicture(6)));
  testing::WriteFile(dir / "ZarnSmal.fnt", kEarlierSmall);  // replaced, and new
  // A file left to root would be refused as in the foreign font file case above.
  ASSERT_EQ(chown((dir / "ZarnSmal.fnt").c_str(), nobody->uid, nobody->gid), 0);
  ASSERT_EQ(chmod(closed.c_str(), 0700), 0);  // root's: nobody may not search it

  ProcessOptions setup;
  setup.program = program.string();
  setup.userId = nobody->uid;
  setup.groupId = nobody->gid;
  ProgramChild child(dir, setup);  // enters the directory before it becomes nobody
  const int status = child.Finish();
  if (status == testing::kChildCannotEnterDirectory) {
    GTEST_SKIP() << "cannot enter " << dir;
  }
  ASSERT_NE(status, testing::kChildCannotSetUp) << "could not become nobody";
  ASSERT_NE(status, testing::kChildCannotExec) << "nobody may not run " << program;
  EXPECT_EQ(status, 0) << child.output() << child.errors();
  // The expected fonts come from the same picture as A.BMP, so old content left in ZarnSmal.fnt
  // would show up as a difference.
  const std::vector<testing::IconPicture> slots = {testing::DistinctPicture(6)};
  EXPECT_EQ(testing::FontDifference(testing::ReadFile(dir / "ZarnBig.fnt"),
                                    testing::ExpectedBigFont(slots), 580),
            "");
  EXPECT_EQ(testing::FontDifference(testing::ReadFile(dir / "ZarnSmal.fnt"),
                                    testing::ExpectedSmallFont(slots), 292),
            "");
  EXPECT_EQ(testing::TemporaryFilesIn(dir), std::vector<std::string>{});
}

}  // namespace
}  // namespace zarn
