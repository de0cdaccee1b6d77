// What zarnfont writes: every write to standard output is checked (a failed one gives one line
// on standard error and status 1), and every name from outside is shown as printable text, into
// a pipe as at a terminal.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/bmp_builder.h"
#include "support/pty_harness.h"
#include "support/strace.h"
#include "support/tmpfs.h"
#include "zarnfont/zarnfont_run.h"

namespace zarn {
namespace {

namespace fs = std::filesystem;
using testing::ProcessOptions;
using testing::RunZarnfont;
using testing::TempDir;

constexpr char kOutputLost[] = "zarnfont: standard output: Disk full\n";

// A directory with the sample fonts, a folder of one clean icon (check: status 0) and an empty
// folder to extract into.
class ZarnfontOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::CopySamples(dir_.path());
    ASSERT_EQ(testing::RunProgram(dir_.path()).exitStatus, 0);
    fs::create_directory(dir_ / "clean");
    // Seed 0: fewer than half of its pixels lit, so check has no warning for it.
    testing::WriteFile(dir_ / "clean" / "A.BMP",
                       testing::BuildIconBmp(testing::DistinctPicture(0)));
  }

  // Every command that writes to standard output, and the command line's own answers; each
  // succeeds when its output has somewhere to go.
  std::vector<std::vector<std::string>> Writers() const {
    return {{"info"},
            {"show"},
            {"check", "clean"},
            {"extract", "--into", "into"},
            {"--help"},
            {"--version"},
            {},
            {"prepare", "--into", "into", "clean/A.BMP"}};
  }

  ProcessOptions OutputTo(const fs::path& file) {
    output_ = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    EXPECT_GE(output_, 0) << file;
    ProcessOptions options;
    options.outputDescriptor = output_;
    return options;
  }

  void TearDown() override {
    if (output_ >= 0) {
      close(output_);
    }
  }

  // An empty folder to extract into before each run.
  void FreshInto() {
    fs::remove_all(dir_ / "into");
    fs::create_directory(dir_ / "into");
  }

  TempDir dir_;
  int output_ = -1;
};

TEST_F(ZarnfontOutput, EveryWriterIntoAFullDeviceSaysSoWithStatusOne) {
  for (const auto& arguments : Writers()) {
    const std::string what = arguments.empty() ? "(bare)" : arguments[0];
    FreshInto();
    const auto piped = RunZarnfont(dir_.path(), arguments);
    ASSERT_EQ(piped.exitStatus, 0) << what << ": " << piped.standardError;
    ASSERT_NE(piped.standardOutput, "") << what;
    FreshInto();
    const auto full = RunZarnfont(dir_.path(), arguments, OutputTo("/dev/full"));
    close(output_);
    output_ = -1;
    EXPECT_EQ(full.exitStatus, 1) << what;
    EXPECT_EQ(full.standardError, kOutputLost) << what;
  }
}

TEST_F(ZarnfontOutput, AFileSizeLimitCutsShowWithStatusOne) {
  ProcessOptions options = OutputTo(dir_ / "shown.txt");
  options.fileSizeLimitBytes = 1000;
  const auto result = RunZarnfont(dir_.path(), {"show"}, options);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.standardError, kOutputLost);
  EXPECT_EQ(fs::file_size(dir_ / "shown.txt"), 1000u);
}

TEST_F(ZarnfontOutput, AFullSmallDiskCutsShowWithStatusOne) {
  const testing::Tmpfs disk(dir_ / "disk", "size=8k,mode=0755");
  if (!disk.mounted()) {
    GTEST_SKIP() << "cannot mount a tmpfs here (" << disk.failure()
                 << "): run as root with mount rights to test a full disk";
  }
  const auto result = RunZarnfont(dir_.path(), {"show"}, OutputTo(disk.path() / "shown.txt"));
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.standardError, kOutputLost);
  EXPECT_LT(fs::file_size(disk.path() / "shown.txt"), 84930u);
}

// As after "| head": nothing more to say to anyone, but the command did not deliver.
TEST_F(ZarnfontOutput, AReaderThatWentAwayEndsTheCommandQuietlyWithStatusOne) {
  ProcessOptions options;
  options.outputReaderGone = true;
  const auto result = RunZarnfont(dir_.path(), {"show"}, options);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.standardError, "");
}

// A filesystem that reports a failed write only at the close (a network one), stood in for by
// a failure injected into the command's last close, the one that stands for closing its output.
TEST_F(ZarnfontOutput, AFailureThatShowsOnlyAtTheCloseGivesStatusOne) {
  const std::string strace = testing::StraceProgram();
  if (strace.empty()) {
    GTEST_SKIP() << "strace is missing (Debian package strace)";
  }
  ProcessOptions counted;
  counted.withoutLeakCheck = true;
  counted.wrapper = {strace, "-qq", "-o", (dir_ / "closes.txt").string(), "-e", "trace=close"};
  ASSERT_EQ(RunZarnfont(dir_.path(), {"info"}, counted).exitStatus, 0);
  std::ifstream trace(dir_ / "closes.txt");
  int closes = 0;
  for (std::string line; std::getline(trace, line);) {
    closes += line.rfind("close(", 0) == 0 ? 1 : 0;
  }
  ProcessOptions failing =
      testing::UnderStrace(strace, "close", "error=EIO:when=" + std::to_string(closes));
  const auto result = RunZarnfont(dir_.path(), {"info"}, failing);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.standardError, "zarnfont: standard output: Device I/O error\n");
  EXPECT_NE(result.standardOutput, "");
}

// A name that, shown raw, would set the window title, clear the screen and pass a C1 byte.
constexpr char kHostileName[] = "x\x1b]0;pwned\a\x1b[2J\x9b\xff.fnt";
constexpr char kShownName[] = "x\\x1B]0;pwned\\x07\\x1B[2J\\x9B\\xFF.fnt";

// The name's raw bytes; braille pictures, which are UTF-8, hold 0x9B as a continuation byte.
void ExpectOnlyPrintable(const std::string& text, const std::string& what, bool braille = false) {
  for (const char raw : {'\x1b', '\a', braille ? '\a' : '\x9b', '\xff'}) {
    EXPECT_EQ(text.find(raw), std::string::npos)
        << what << " passes byte " << static_cast<int>(static_cast<unsigned char>(raw));
  }
}

TEST_F(ZarnfontOutput, OutsideNamesAreShownAsPrintableText) {
  fs::copy_file(dir_ / "ZarnBig.fnt", dir_ / kHostileName);
  const std::string into = std::string("into") + kHostileName;
  fs::create_directory(dir_ / into);
  const std::vector<std::vector<std::string>> commands = {
      {"info", kHostileName},
      {"show", kHostileName},
      {"extract", "--into", into, kHostileName},
      {kHostileName},  // an unknown command
      {"info", std::string("--") + kHostileName},
  };
  for (const auto& arguments : commands) {
    const auto result = RunZarnfont(dir_.path(), arguments);
    const std::string what = arguments[0] == kHostileName ? "a command" : arguments[0];
    ExpectOnlyPrintable(result.standardOutput + result.standardError, what);
    EXPECT_NE((result.standardOutput + result.standardError).find(kShownName), std::string::npos)
        << what << ": " << result.standardOutput.substr(0, 200) << result.standardError;
  }
  const auto extract =
      RunZarnfont(dir_.path(), {"extract", "--into", into, "--force", "ZarnBig.fnt"});
  EXPECT_NE(extract.standardOutput.find("slot 1: into" + std::string(kShownName) + "/ICON01.BMP\n"),
            std::string::npos)
      << extract.standardOutput;

  testing::PtyOptions options;
  options.program = ZARNFONT_PATH;
  options.arguments = {"show", kHostileName};
  options.shownBefore = "";
  testing::PtyRun run(dir_.path(), options);
  ASSERT_TRUE(run.WaitForExit());
  EXPECT_EQ(run.exitStatus(), 0);
  ExpectOnlyPrintable(run.terminalBytes(), "show at a terminal", true);
  EXPECT_EQ(run.terminalBytes().rfind(std::string(kShownName) + ": the big table", 0), 0u);
}

}  // namespace
}  // namespace zarn
