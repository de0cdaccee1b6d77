// Numbered files with byte-addressed reads: positions count from 1, and bytes past the end of a
// file read as zero.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "errors/error.h"
#include "fileio/dos_names.h"
#include "platform/files/host_file.h"

namespace zarn {

inline constexpr int kLowestFileNumber = 1;
inline constexpr int kHighestFileNumber = 255;

// Reads are served from this window of the file, so a pixel byte costs no system call. The
// window is refilled at the offset a read needs; a file that changes size while open is seen
// with the end that the last refill found.
struct ReadWindow {
  std::unique_ptr<std::uint8_t[]> bytes;
  std::uint32_t start = 0;   // file offset of bytes[0]
  std::uint32_t length = 0;  // valid bytes; fewer than the capacity only at the end of the file
  bool reachesEnd = false;   // the file ends at start + length
};

struct OpenFile {
  bool inUse = false;
  platform::HostFile host;
  std::uint32_t position = 0;  // 0-based offset of the next byte, below 2^31
  ReadWindow window;
};

struct OpenFileTable {
  std::array<OpenFile, kHighestFileNumber + 1> files;  // index 0 is never used
  // How the DOS names of the current directory map onto host names, as the run's listing made
  // them (CollectIconNames fills it); names it does not list open as given.
  DosDirectory directory;
};

void OpenByteFile(OpenFileTable& table, std::string_view name, std::int16_t number,
                  const CallSite& site = CallSite::current());

// Sets the position to position - 1, then reads as ReadBytesNext does.
void ReadBytesAt(OpenFileTable& table, std::int16_t number, std::int32_t position,
                 std::span<std::uint8_t> target, const CallSite& site = CallSite::current());

// Fills target from the current position, zero-filling what the file does not supply, and
// moves the position on by the bytes supplied.
void ReadBytesNext(OpenFileTable& table, std::int16_t number, std::span<std::uint8_t> target,
                   const CallSite& site = CallSite::current());

void CloseAllFiles(OpenFileTable& table, const CallSite& site = CallSite::current());

}  // namespace zarn
