// The least a safe replace must do on this disk, for the paired figures to be read against:
// each new file unnamed, written, its writeback started, flushed, linked and renamed over its
// name. Nothing is read or checked, and the bytes are filler.
//
//     zarn_replace_floor pair|twelve DIRECTORY
//
// "pair" writes ZarnBig.fnt and ZarnSmal.fnt at their sizes for twelve icons, "twelve" twelve
// 638-byte ICONnn.BMP files. ZARN_FLOOR_NO_FLUSH=1 leaves out the writeback and the flushes.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct NewFile {
  std::string name;
  std::size_t bytes;
};

std::vector<NewFile> FilesOf(const char* kind) {
  if (std::strcmp(kind, "pair") == 0) {
    return {{"ZarnBig.fnt", 6967}, {"ZarnSmal.fnt", 3511}};
  }
  std::vector<NewFile> files;
  for (int i = 1; i <= 12; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "ICON%02d.BMP", i);
    files.push_back({name, 638});
  }
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zarn_replace_floor pair|twelve DIRECTORY\n");
    return 2;
  }
  const bool flush = std::getenv("ZARN_FLOOR_NO_FLUSH") == nullptr;
  const std::vector<NewFile> files = FilesOf(argv[1]);
  const std::vector<char> filler(8192, 0x5a);
  const int directory = open(argv[2], O_PATH | O_DIRECTORY | O_CLOEXEC);
  std::vector<int> opened;
  for (const NewFile& file : files) {
    const int descriptor = openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    if (descriptor < 0 ||
        write(descriptor, filler.data(), file.bytes) != static_cast<ssize_t>(file.bytes)) {
      return 1;
    }
    if (flush) {
      sync_file_range(descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
    }
    opened.push_back(descriptor);
  }
  for (const int descriptor : opened) {
    if (flush && fsync(descriptor) != 0) {
      return 1;
    }
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string temporary = ".floor~" + files[i].name + "~" + std::to_string(getpid());
    if (linkat(opened[i], "", directory, temporary.c_str(), AT_EMPTY_PATH) != 0 ||
        renameat(directory, temporary.c_str(), directory, files[i].name.c_str()) != 0) {
      return 1;
    }
  }
  return 0;
}
