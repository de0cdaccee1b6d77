// LoadBitmap on arbitrary file bytes, read through the real file layer from a real file in a
// private temporary directory. The picture is checked against a model of the loader; a refused
// file must print its two lines; every run must end with no file and no descriptor left open.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "conversion/bitmap_loader.h"
#include "errors/error.h"
#include "fileio/byte_file.h"
#include "screen/canvas.h"
#include "screen/console_port.h"
#include "screen/screen.h"

namespace {

// Larger inputs end the run before the icon file is written.
constexpr std::size_t kMaxInputBytes = 64 * 1024;
constexpr char kIconHostName[] = "FUZZ.BMP";
// The same name as kIconHostName, filled with blanks to 12 characters. The two must match, since
// WriteIconFile uses the plain form and LoadBitmap gets this one.
constexpr std::string_view kIconEntry = "FUZZ.BMP    ";

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "loader_fuzzer: %s\n", what);
  std::abort();
}

// Output goes nowhere but a buffer; a key is always waiting.
class SilentConsole final : public zarn::ConsolePort {
 public:
  bool OutputIsConsole() const override { return false; }
  bool InputIsConsole() const override { return false; }
  void WriteOutput(std::string_view bytes) override { output.append(bytes); }
  zarn::KeyText ReadKey() override {
    zarn::KeyText key;
    key.bytes[0] = 'k';
    key.length = 1;
    ++keysRead;
    return key;
  }
  void PauseAndDiscardKeys() override {}
  void EnterGraphics() override {}
  void LeaveGraphics() override {}
  void Show(const zarn::ScreenCanvas&, zarn::ShowMoment) override {}

  std::string output;
  int keysRead = 0;
};

// Reads two bytes, low byte first, as a signed number; a byte past the end counts as 0. Bytes 28
// 00 (hex) give 40, FF FF gives -1, and a lone last byte 05 gives 5.
std::int16_t Int16At(const std::uint8_t* data, std::size_t size, std::size_t offset) {
  const std::uint8_t low = offset < size ? data[offset] : 0;
  const std::uint8_t high = offset + 1 < size ? data[offset + 1] : 0;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
}

// The loader as its format describes it, byte by byte: nullopt for a drawn picture, or the
// refusal's second line.
std::optional<std::string_view> ModelLoad(const std::uint8_t* data, std::size_t size,
                                          zarn::ScreenCanvas& canvas) {
  // The order of the three checks decides which reason is expected: an empty file reads as 0 here
  // and so is NotWindowsBmp, not NotBmp.
  if (Int16At(data, size, 14) != 40) {
    return zarn::RejectReasonLine(zarn::RejectReason::NotWindowsBmp);
  }
  // The comparison is signed, so 0 and negative values pass as well as 1.
  if (Int16At(data, size, 28) > 1) {
    return zarn::RejectReasonLine(zarn::RejectReason::TooManyColours);
  }
  if (size < 2 || data[0] != 'B' || data[1] != 'M') {
    return zarn::RejectReasonLine(zarn::RejectReason::NotBmp);
  }
  const std::int16_t width = Int16At(data, size, 18);
  const std::int16_t height = Int16At(data, size, 22);
  // Index of a row's last byte; the division rounds toward zero. Width 64 gives 63 / 8 = 7, so
  // eight bytes; width 0 gives -1 / 8 = 0, so one byte is still read; width -8 gives -1, so none.
  const auto lastByte = static_cast<std::int16_t>(static_cast<std::int16_t>(width - 1) / 8);
  // Pixels start here whatever the header says, and no padding is skipped between rows.
  std::size_t position = 62;
  // Rows come bottom first, so y counts down. Height 0 starts at -1 and draws nothing, yet still
  // counts as a drawn picture.
  for (int y = static_cast<std::int16_t>(height - 1); y >= 0; --y) {
    if (y >= 200) {  // read and dropped
      // The position must move on as if the row were drawn: with width 64 and height 201, row 200
      // takes bytes 62 to 69 and row 199 starts at 70. The max keeps a negative lastByte from
      // moving it backwards.
      position += static_cast<std::size_t>(std::max(0, lastByte + 1));
      continue;
    }
    for (int x = 0; x <= lastByte; ++x, ++position) {
      const std::uint8_t byte = position < size ? data[position] : 0;
      const std::size_t offset = zarn::RowOffsetBytes(y) + static_cast<std::size_t>(x);
      // Bytes beyond either limit are used up from the file without being stored.
      if (x < 639 && offset < zarn::kScreenImageBytes) {
        canvas.image[offset] = byte;
      }
    }
  }
  return std::nullopt;
}

void WriteIconFile(const std::uint8_t* data, std::size_t size) {
  // Truncation matters: the runs share one file, and a longer earlier input would otherwise leave
  // its tail behind this one.
  const int fd = open(kIconHostName, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size) || close(fd) != 0) {
    Finding("cannot write the icon file");
  }
}

// The lowest free descriptor: the same before and after a load unless it leaked one.
int LowestFreeDescriptor() {
  // POSIX hands out the lowest free number, so opening and closing at once shows which one is
  // next.
  const int fd = open("/dev/null", O_RDONLY);
  close(fd);
  return fd;
}

std::string workDir;

void RemoveWorkDir() {
  std::error_code ignored;
  std::filesystem::remove_all(workDir, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/loader-fuzz-XXXXXX";
  if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0) {
    Finding("cannot make the working directory");
  }
  // Copied only now, when mkdtemp has put the real name into the pattern; the exit handler needs
  // that name.
  workDir = pattern;
  std::atexit(RemoveWorkDir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInputBytes) {
    return 0;
  }
  WriteIconFile(data, size);

  SilentConsole console;
  zarn::Screen screen{zarn::ScreenCanvas{}, console};
  zarn::SelectGraphicsMode(screen.canvas);
  auto files = std::make_unique<zarn::OpenFileTable>();
  // Taken after WriteIconFile has closed its own descriptor, so that descriptor does not count.
  const int freeBefore = LowestFreeDescriptor();

  try {
    zarn::LoadBitmap(screen, *files, kIconEntry);
  } catch (const zarn::ZarnError&) {
    Finding("a readable icon file raised an error");
  }

  for (const zarn::OpenFile& file : files->files) {
    if (file.inUse) {
      Finding("a file is still open after the load");
    }
  }
  // Catches a descriptor the table does not list, which the loop above cannot see.
  if (LowestFreeDescriptor() != freeBefore) {
    Finding("the load leaked a descriptor");
  }
  if (screen.canvas.mode != zarn::CanvasMode::Graphics) {
    Finding("the load changed the mode");
  }

  // Starts in the same mode as the loader's canvas, so the two images can be compared whole.
  zarn::ScreenCanvas expected;
  zarn::SelectGraphicsMode(expected);
  const std::optional<std::string_view> refusal = ModelLoad(data, size, expected);
  if (refusal) {
    const std::string lines =
        "\a" + std::string(zarn::kRefusalFirstLine) + "\r\n" + std::string(*refusal) + "\r\n";
    if (console.output != lines || console.keysRead != 1) {
      Finding("a refusal printed other lines or waited differently");
    }
    if (std::any_of(screen.canvas.image.begin(), screen.canvas.image.end(),
                    [](std::uint8_t b) { return b != 0; })) {
      Finding("a refused file drew on the image");
    }
    return 0;
  }
  if (!console.output.empty() || console.keysRead != 0) {
    Finding("a drawn picture printed or waited");
  }
  if (screen.canvas.image != expected.image || screen.canvas.cursorRow != 1 ||
      screen.canvas.cursorColumn != 1) {
    Finding("the picture differs from the model");
  }
  return 0;
}
