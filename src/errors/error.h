// Error numbers, their fixed texts, and the one way a failing operation stops.
#pragma once

#include <cstddef>
#include <cstdint>
#include <source_location>
#include <span>
#include <string>
#include <string_view>

namespace zarn {

// The numbers are stable: they are shown to the user and are the exit status after a fatal error.
enum class ErrorNumber : std::uint8_t {
  IllegalFunctionCall = 5,
  OutOfMemory = 7,
  SubscriptOutOfRange = 9,
  OutOfStringSpace = 14,
  DeviceFault = 25,
  BadFileNameOrNumber = 52,
  FileNotFound = 53,
  FileAlreadyOpen = 55,
  DeviceIoError = 57,
  DiskFull = 61,
  BadRecordNumber = 63,
  BadFileName = 64,
  TooManyFiles = 67,
  DeviceUnavailable = 68,
  PermissionDenied = 70,
  DiskNotReady = 71,
  DiskMediaError = 72,
  PathFileAccessError = 75,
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
// clang 14 (the fuzz build) has no std::source_location; the builtins behind it give the same
// place when used as default arguments.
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
