// The parts of a path and the paths built from them, as POSIX spells them.
#include "platform/files/host_paths.h"

#include <gtest/gtest.h>

namespace zarn::platform {
namespace {

TEST(HostPaths, PartsOfAPath) {
  struct Case {
    std::string_view path;
    std::string_view directoryPart;
    std::string_view namePart;
    std::string parent;
  };
  for (const Case& c : {Case{"ZarnBig.fnt", "", "ZarnBig.fnt", "."},
                        Case{"sub/ZarnBig.fnt", "sub/", "ZarnBig.fnt", "sub/"},
                        Case{"/ZarnBig.fnt", "/", "ZarnBig.fnt", "/"},
                        Case{"a//b/c.fnt", "a//b/", "c.fnt", "a//b/"},
                        Case{"sub/", "sub/", "", "sub/"}, Case{"", "", "", "."},
                        // A backslash is a character of a POSIX name like any other.
                        Case{"sub\\ZarnBig.fnt", "", "sub\\ZarnBig.fnt", "."}}) {
    EXPECT_EQ(DirectoryPartOf(c.path), c.directoryPart) << c.path;
    EXPECT_EQ(NamePartOf(c.path), c.namePart) << c.path;
    EXPECT_EQ(ParentDirectoryOf(c.path), c.parent) << c.path;
  }
}

TEST(HostPaths, SiblingsAndJoinedPaths) {
  EXPECT_EQ(PathBeside("ZarnBig.fnt", "ZarnSmal.fnt"), "ZarnSmal.fnt");
  EXPECT_EQ(PathBeside("sub/ZarnBig.fnt", "ZarnSmal.fnt"), "sub/ZarnSmal.fnt");
  EXPECT_EQ(PathBeside("/ZarnBig.fnt", "ZarnSmal.fnt"), "/ZarnSmal.fnt");
  EXPECT_EQ(PathInside(".", "ICON01.BMP"), "ICON01.BMP");
  EXPECT_EQ(PathInside("", "ICON01.BMP"), "ICON01.BMP");
  EXPECT_EQ(PathInside("out", "ICON01.BMP"), "out/ICON01.BMP");
  EXPECT_EQ(PathInside("out/", "ICON01.BMP"), "out/ICON01.BMP");
  EXPECT_EQ(PathInside("/", "ICON01.BMP"), "/ICON01.BMP");
}

}  // namespace
}  // namespace zarn::platform
