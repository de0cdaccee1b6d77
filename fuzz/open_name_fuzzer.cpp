// OpenByteFile on arbitrary names and file numbers, in a throwaway directory that also holds a
// FIFO, a directory and a symbolic link loop. An open either fails with one of the open's
// errors or yields a regular file inside the working directory; it never blocks, never touches
// anything outside that directory, and never leaves an entry behind when it fails.
#include <dirent.h>
#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "errors/error.h"
#include "fileio/byte_file.h"
#include "fileio/dos_names.h"

namespace {

using zarn::ErrorNumber;

// More than the 255 bytes Linux file systems usually allow for one name, so over-long names are
// tried too.
constexpr std::size_t kMaxNameBytes = 300;
constexpr int kCleanEvery = 128;

std::string sandbox;  // holds only the working directory
std::string workDir;  // the fuzzer's current directory
std::set<std::string> rootEntries;
int runs = 0;

[[noreturn]] void Finding(const char* what, const std::string& name) {
  std::fprintf(stderr, "open_name_fuzzer: %s: \"%s\"\n", what, name.c_str());
  std::abort();
}

// The result includes "." and ".." where readdir delivers them; a directory that cannot be opened
// gives an empty set.
std::set<std::string> Entries(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* entry = readdir(d)) {
      names.insert(entry->d_name);
    }
    closedir(d);
  }
  return names;
}

// The fixed content: a FIFO and a directory under icon names, a link loop, a plain icon file.
void SetUpWorkDir() {
  // Opening a FIFO for writing normally blocks until a reader comes, so this entry exposes an open
  // that would wait.
  mkfifo("FIFO.BMP", 0644);
  mkdir("DIR.BMP", 0755);
  // The link points at itself, so following it can never reach a file.
  symlink("LOOP.BMP", "LOOP.BMP");
  if (const int fd = open("ICON.BMP", O_WRONLY | O_CREAT, 0644); fd >= 0) {
    close(fd);
  }
}

void CleanWorkDir() {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(workDir, ignored)) {
    std::filesystem::remove_all(entry.path(), ignored);
  }
  // The loop removes the fixed entries along with the rest, so they must be made again for the
  // next run.
  SetUpWorkDir();
}

// A directory whose host names include hostile ones, as a listing could never deliver but a
// mapping might be asked about.
const zarn::DosDirectory& HostileDirectory() {
  static const zarn::DosDirectory directory =
      zarn::MapHostNames({"..", ".", "FIFO.BMP", "DIR.BMP", "LOOP.BMP", "icon.bmp", "a b.bmp",
                          "long name of an icon.bmp", "x\x01y.bmp", "\xff\xfe.bmp"});
  return directory;
}

bool IsOpenError(ErrorNumber number) {
  // There is no default, so a compiler that warns about unhandled enumerators points here when one
  // is added; it must then be sorted into one of the two groups.
  switch (number) {
    case ErrorNumber::BadFileNameOrNumber:
    case ErrorNumber::BadFileName:
    case ErrorNumber::FileAlreadyOpen:
    case ErrorNumber::PathNotFound:
    case ErrorNumber::PermissionDenied:
    case ErrorNumber::PathFileAccessError:
    case ErrorNumber::TooManyFiles:
    case ErrorNumber::DeviceUnavailable:
    case ErrorNumber::OutOfMemory: return true;
    case ErrorNumber::IllegalFunctionCall:
    case ErrorNumber::SubscriptOutOfRange:
    case ErrorNumber::OutOfStringSpace:
    case ErrorNumber::DeviceFault:
    case ErrorNumber::FileNotFound:
    case ErrorNumber::DeviceIoError:
    case ErrorNumber::DiskFull:
    case ErrorNumber::BadRecordNumber:
    case ErrorNumber::DiskNotReady:
    case ErrorNumber::DiskMediaError: return false;
  }
  return false;
}

void CheckOpenedFile(const zarn::OpenFile& file, const std::string& name) {
  struct stat info {};
  // The descriptor is examined rather than the name, since the name may have been mapped to
  // another or may lead through a link.
  if (fstat(file.host.descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    Finding("the open yielded something other than a regular file", name);
  }
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", file.host.descriptor);
  char target[4096];
  // readlink adds no terminating NUL, so the path is built from the returned length.
  const ssize_t length = readlink(link, target, sizeof target - 1);
  if (length <= 0) {
    Finding("cannot tell where the opened file lies", name);
  }
  const std::string path(target, static_cast<std::size_t>(length));
  // A prefix test at position 0. The added slash keeps a sibling such as "/tmp/x/work2" from
  // passing for "/tmp/x/work".
  if (path.rfind(workDir + "/", 0) != 0) {
    Finding("the open reached a file outside the working directory", name + " -> " + path);
  }
}

void RemoveSandbox() {
  std::error_code ignored;
  std::filesystem::remove_all(sandbox, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/open-fuzz-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    Finding("cannot make the sandbox", pattern);
  }
  sandbox = pattern;
  // The extra level makes escapes visible: a file made through "../" lands in the sandbox, which
  // must hold nothing but "work".
  workDir = sandbox + "/work";
  if (mkdir(workDir.c_str(), 0755) != 0 || chdir(workDir.c_str()) != 0) {
    Finding("cannot enter the working directory", workDir);
  }
  std::atexit(RemoveSandbox);
  SetUpWorkDir();
  rootEntries = Entries("/");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  // One branch fixes the number at 1, so that many inputs exercise the name and not just the
  // number; the other covers the whole 16-bit range, negatives included.
  const std::int16_t number =
      input.ConsumeBool() ? std::int16_t{1} : input.ConsumeIntegral<std::int16_t>();
  const bool secondOpen = input.ConsumeProbability<float>() < 0.1f;
  const bool mapped = input.ConsumeBool();
  const std::string name = input.ConsumeRemainingBytesAsString().substr(0, kMaxNameBytes);

  auto files = std::make_unique<zarn::OpenFileTable>();
  if (mapped) {
    files->directory = HostileDirectory();
  }
  const int opens = secondOpen ? 2 : 1;
  bool opened = false;
  for (int attempt = 0; attempt < opens; ++attempt) {
    try {
      zarn::OpenByteFile(*files, name, number);
      // The range is tested before the number is used as an index: a negative one cast to size_t
      // would land far outside the table.
      if (number < zarn::kLowestFileNumber || number > zarn::kHighestFileNumber ||
          !files->files[static_cast<std::size_t>(number)].inUse) {
        Finding("an open succeeded without an entry in the table", name);
      }
      // The second pass must fail in either case: after a successful first open the number is
      // taken, and after a failed one the same request is expected to fail again.
      if (attempt == 1) {
        Finding("a second open of a number in use succeeded", name);
      }
      CheckOpenedFile(files->files[static_cast<std::size_t>(number)], name);
      opened = true;
    } catch (const zarn::ZarnError& error) {
      if (!IsOpenError(error.number)) {
        Finding("the open raised an error that is not an open's", name);
      }
      // After a successful first open only FileAlreadyOpen will do; after a failed one, any error
      // IsOpenError accepts may come again.
      if (opened && error.number != ErrorNumber::FileAlreadyOpen) {
        Finding("a second open of a number in use did not say so", name);
      }
    }
  }
  try {
    zarn::CloseAllFiles(*files);
  } catch (const zarn::ZarnError&) {
    Finding("closing raised an error", name);
  }
  for (const zarn::OpenFile& file : files->files) {
    if (file.inUse) {
      Finding("a file is still open after CloseAllFiles", name);
    }
  }

  if (Entries(sandbox) != std::set<std::string>{".", "..", "work"}) {
    Finding("the open made an entry beside the working directory", name);
  }
  // The root is compared only on runs 128, 256 and so on, so a finding here may stem from an
  // earlier run than the one whose name is printed.
  if (++runs % kCleanEvery == 0) {
    if (Entries("/") != rootEntries) {
      Finding("the root directory changed", name);
    }
    CleanWorkDir();
  }
  return 0;
}
