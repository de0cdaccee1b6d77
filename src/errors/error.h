// Error numbers, their fixed texts, and the one way a failing operation stops.
#pragma once

#include <cstddef>
#include <cstdint>
#if __has_include(<source_location>)
#include <source_location>
#endif
#include <span>
#include <string>
#include <string_view>

namespace zarn {

// The numbers are stable: they are shown to the user and are the exit status after a fatal error.
// Each says what raises it on this host; the host's own codes (errno) reach these numbers only
// through platform/files/host_errors.
enum class ErrorNumber : std::uint8_t {
  // A screen call out of its range: a cursor off the text grid, a block in text mode, outside
  // the screen, larger than its slot or with an unknown rule; a save given less data than its
  // length. Thirteen icons overrun the twelve slots with this one.
  IllegalFunctionCall = 5,
  // An allocation failed (a file's read window, or anywhere, caught at the program's entry);
  // ENOMEM from the host.
  OutOfMemory = 7,
  // A block slot before the start of its table.
  SubscriptOutOfRange = 9,
  // Has its text; nothing on this host raises it.
  OutOfStringSpace = 14,
  // Has its text; nothing on this host raises it.
  DeviceFault = 25,
  // An empty file name, a file number outside 1 to 255, a file number that is not open.
  BadFileNameOrNumber = 52,
  // Has its text; a missing file is created by the open instead.
  FileNotFound = 53,
  // An open on a file number already in use.
  FileAlreadyOpen = 55,
  // EIO from the host.
  DeviceIoError = 57,
  // A write that the disk, a quota (ENOSPC, EDQUOT) or the file size limit (EFBIG) cuts short.
  DiskFull = 61,
  // A read before byte 1, or one that would reach byte 2^31.
  BadRecordNumber = 63,
  // A name that no DOS path can hold, or one the host finds too long (ENAMETOOLONG).
  BadFileName = 64,
  // A create with no free directory entry, inode or descriptor (ENOSPC, EDQUOT, EMFILE, ENFILE).
  TooManyFiles = 67,
  // A device name (such as "LPT1:") as a file; ENXIO, ENODEV from the host.
  DeviceUnavailable = 68,
  // A read-only file system (EROFS), a busy or locked file, a write refused by permission.
  PermissionDenied = 70,
  // No medium in the drive (ENOMEDIUM).
  DiskNotReady = 71,
  // A medium of the wrong type (EMEDIUMTYPE).
  DiskMediaError = 72,
  // Every access refused, something other than a regular file (a directory, FIFO, device, link)
  // where a file is read or saved, a read-only font file, and any host code without its own row.
  PathFileAccessError = 75,
  // A missing directory in the path (ENOENT, ENOTDIR), a drive other than the current one.
  PathNotFound = 76,
};

// The text shown for a number; "Unprintable error" for a number without its own text.
std::string_view ErrorText(ErrorNumber number);

// Where a failing operation was called from: a segment and an offset, fixed for each call site
// of a build, shown as four and four upper-case hexadecimal digits.
struct ErrorPlace {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
};

// Operations that can fail take the caller's location as their last, defaulted, parameter.
#if defined(__cpp_lib_source_location)
using CallSite = std::source_location;
#else
// clang 14 (the fuzz build) and the page's C++ library have no std::source_location; the
// builtins behind it give the same place when used as default arguments.
struct CallSite {
  static constexpr CallSite current(const char* file = __builtin_FILE(),
                                    std::uint_least32_t line = __builtin_LINE()) noexcept {
    return CallSite{file, line};
  }
  constexpr const char* file_name() const noexcept { return file; }
  constexpr std::uint_least32_t line() const noexcept { return lineNumber; }

  const char* file = "";
  std::uint_least32_t lineNumber = 0;
};
#endif

ErrorPlace PlaceOf(const CallSite& site);

// A failed operation. Nothing but the program's entry catches it.
struct ZarnError {
  ErrorNumber number;
  ErrorPlace place;
};

[[noreturn]] void Raise(ErrorNumber number, const CallSite& site);

// "Illegal function call in module BMP-ZARN at address 002A:01F5"
std::string FormatReportLine(ErrorNumber number, ErrorPlace place);

// Room for the longest report line and its end.
inline constexpr std::size_t kReportLineCapacity = 96;

// The same line in the caller's buffer, for a report that may have no memory left.
std::string_view FormatReportLine(ErrorNumber number, ErrorPlace place,
                                  std::span<char, kReportLineCapacity> buffer);

}  // namespace zarn
