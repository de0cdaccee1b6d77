#include "fileio/byte_file.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "fileio/dos_path.h"

namespace zarn {
namespace {

constexpr std::uint32_t kReadWindowBytes = 128 * 1024;
// Positions stay below 2^31: no byte from this offset on is ever supplied.
constexpr std::uint64_t kPositionLimit = std::uint64_t{1} << 31;

// The host copies into the window four times slower when the window and the file's pages are
// not aligned alike (measured on AMD cores: 85 ms against 21 ms for 128 MiB). The window
// therefore starts at a 64-byte boundary of its storage and at a file offset that is a multiple
// of 64.
constexpr std::uint32_t kWindowAlignment = 64;
constexpr std::size_t kWindowStorageBytes = kReadWindowBytes + kWindowAlignment - 1;

std::uint8_t* WindowData(const ReadWindow& window) {
  const auto address = reinterpret_cast<std::uintptr_t>(window.bytes.get());
  return window.bytes.get() + (kWindowAlignment - address % kWindowAlignment) % kWindowAlignment;
}

OpenFile* FileInUse(OpenFileTable& table, std::int16_t number) {
  if (number < kLowestFileNumber || number > kHighestFileNumber) {
    return nullptr;
  }
  OpenFile& file = table.files[static_cast<std::size_t>(number)];
  return file.inUse ? &file : nullptr;
}

// Moves the window to start at offset. The end of the file is where this refill found it: a
// file that grows or shrinks while open is seen as it was then, until the next refill.
void RefillWindow(OpenFile& file, std::uint32_t offset, const CallSite& site) {
  ReadWindow& window = file.window;
  offset -= offset % kWindowAlignment;
  window.start = offset;
  window.length = 0;
  window.reachesEnd = false;
  const auto capacity = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(kReadWindowBytes, kPositionLimit - offset));
  const std::size_t got = platform::ReadHostFileAt(
      file.host, offset, std::span<std::uint8_t>(WindowData(window), capacity), site);
  window.length = static_cast<std::uint32_t>(got);
  window.reachesEnd = got < capacity;
}

// The one place of the zero fill: copies what the file holds from offset on into target, sets
// the rest of target to zero bytes, and returns the number of bytes the file supplied.
std::size_t FillFromFile(OpenFile& file, std::uint32_t offset, std::span<std::uint8_t> target,
                         const CallSite& site) {
  ReadWindow& window = file.window;
  std::size_t supplied = 0;
  while (supplied < target.size()) {
    const std::uint64_t at = std::uint64_t{offset} + supplied;
    const std::uint64_t windowEnd = std::uint64_t{window.start} + window.length;
    if (at >= window.start && at < windowEnd) {
      const std::size_t count = static_cast<std::size_t>(
          std::min<std::uint64_t>(target.size() - supplied, windowEnd - at));
      std::memcpy(target.data() + supplied, WindowData(window) + (at - window.start), count);
      supplied += count;
    } else if ((window.reachesEnd && at >= windowEnd) || at >= kPositionLimit) {
      break;  // at or beyond the end: nothing more to supply
    } else {
      RefillWindow(file, static_cast<std::uint32_t>(at), site);
    }
  }
  std::memset(target.data() + supplied, 0, target.size() - supplied);
  return supplied;
}

void ReadFrom(OpenFile& file, std::uint32_t offset, std::span<std::uint8_t> target,
              const CallSite& site) {
  const ReadWindow& window = file.window;
  // The common cases without the loop: a byte or a row inside the window, and any read at or
  // past an end the window has seen.
  if (offset >= window.start) {
    const std::uint32_t intoWindow = offset - window.start;
    if (intoWindow < window.length) {
      if (target.size() <= window.length - intoWindow &&
          std::uint64_t{offset} + target.size() < kPositionLimit) {
        if (target.size() == 1) {
          target[0] = WindowData(window)[intoWindow];
        } else {
          std::memcpy(target.data(), WindowData(window) + intoWindow, target.size());
        }
        file.position = offset + static_cast<std::uint32_t>(target.size());
        return;
      }
    } else if (window.reachesEnd) {
      if (target.size() == 1) {
        target[0] = 0;
      } else {
        std::memset(target.data(), 0, target.size());
      }
      file.position = offset;  // nothing supplied
      return;
    }
  }
  const std::size_t supplied = FillFromFile(file, offset, target, site);
  if (std::uint64_t{offset} + supplied >= kPositionLimit) {
    Raise(ErrorNumber::BadRecordNumber, site);
  }
  file.position = offset + static_cast<std::uint32_t>(supplied);
}

}  // namespace

void OpenByteFile(OpenFileTable& table, std::string_view name, std::int16_t number,
                  const CallSite& site) {
  if (name.empty()) {
    Raise(ErrorNumber::BadFileNameOrNumber, site);
  }
  const DosPath path = MakeFullDosPath(name);
  if (path.kind == DosPathKind::BadName) {
    Raise(ErrorNumber::BadFileName, site);
  }
  if (number < kLowestFileNumber || number > kHighestFileNumber) {
    Raise(ErrorNumber::BadFileNameOrNumber, site);
  }
  OpenFile& entry = table.files[static_cast<std::size_t>(number)];
  if (entry.inUse) {
    Raise(ErrorNumber::FileAlreadyOpen, site);
  }
  if (path.kind == DosPathKind::Device) {
    Raise(ErrorNumber::DeviceUnavailable, site);
  }
  if (path.drive != kCurrentDrive) {
    Raise(ErrorNumber::PathNotFound, site);  // the only drive there is
  }
  platform::HostFile host =
      platform::OpenHostFileForReading(HostPathFor(path, table.directory), site);
  std::unique_ptr<std::uint8_t[]> windowBytes;
  try {
    // Left unset: every byte is read into before it is used. (The page's C++ library has no
    // make_unique_for_overwrite; new[] without braces leaves the bytes unset as well.)
    windowBytes.reset(new std::uint8_t[kWindowStorageBytes]);
  } catch (const std::bad_alloc&) {
    platform::ReleaseHostFile(host);
    Raise(ErrorNumber::OutOfMemory, site);
  }
  entry.host = host;
  entry.position = 0;
  entry.window = ReadWindow{std::move(windowBytes), 0, 0, false};
  entry.inUse = true;
}

void ReadBytesAt(OpenFileTable& table, std::int16_t number, std::int32_t position,
                 std::span<std::uint8_t> target, const CallSite& site) {
  if (position < 1) {
    Raise(ErrorNumber::BadRecordNumber, site);
  }
  OpenFile* file = FileInUse(table, number);
  if (file == nullptr) {
    Raise(ErrorNumber::BadFileNameOrNumber, site);
  }
  if (target.empty()) {
    return;
  }
  ReadFrom(*file, static_cast<std::uint32_t>(position - 1), target, site);
}

void ReadBytesNext(OpenFileTable& table, std::int16_t number, std::span<std::uint8_t> target,
                   const CallSite& site) {
  OpenFile* file = FileInUse(table, number);
  if (file == nullptr) {
    Raise(ErrorNumber::BadFileNameOrNumber, site);
  }
  if (target.empty()) {
    return;
  }
  ReadFrom(*file, file->position, target, site);
}

void CloseAllFiles(OpenFileTable& table, const CallSite& site) {
  for (OpenFile& file : table.files) {
    if (!file.inUse) {
      continue;
    }
    // The entry is free before the host is asked, so a refused close leaves only the files
    // after it open, for the fatal report to close.
    platform::HostFile host = file.host;
    file = OpenFile{};
    platform::CloseHostFile(host, site);
  }
}

}  // namespace zarn
