/*
 * Turns an error number and a call site into the ZarnError that is thrown, and a number and a
 * place into the one-line report. Raise reduces the site to a pair of 16-bit values through
 * PlaceOf, and FormatReportLine prints such a pair after the text from ErrorText.
 */
#include "errors/error.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace zarn {

std::string_view ErrorText(ErrorNumber number) {
  switch (number) {
    case ErrorNumber::IllegalFunctionCall: return "Illegal function call";
    case ErrorNumber::OutOfMemory: return "Out of memory";
    case ErrorNumber::SubscriptOutOfRange: return "Subscript out of range";
    case ErrorNumber::OutOfStringSpace: return "Out of string space";
    case ErrorNumber::DeviceFault: return "Device fault";
    case ErrorNumber::BadFileNameOrNumber: return "Bad file name or number";
    case ErrorNumber::FileNotFound: return "File not found";
    case ErrorNumber::FileAlreadyOpen: return "File already open";
    case ErrorNumber::DeviceIoError: return "Device I/O error";
    case ErrorNumber::DiskFull: return "Disk full";
    case ErrorNumber::BadRecordNumber: return "Bad record number";
    case ErrorNumber::BadFileName: return "Bad file name";
    case ErrorNumber::TooManyFiles: return "Too many files";
    case ErrorNumber::DeviceUnavailable: return "Device unavailable";
    case ErrorNumber::PermissionDenied: return "Permission denied";
    case ErrorNumber::DiskNotReady: return "Disk not ready";
    case ErrorNumber::DiskMediaError: return "Disk-media error";
    case ErrorNumber::PathFileAccessError: return "Path/File access error";
    case ErrorNumber::PathNotFound: return "Path not found";
  }
  return "Unprintable error";
}

ErrorPlace PlaceOf(const CallSite& site) {
  // The segment identifies the source file (a 16-bit FNV-1a hash of its base name), the
  // offset the line: both are fixed for a build and name the call site without a debugger.
  std::string_view file = site.file_name();
  if (const auto slash = file.find_last_of('/'); slash != std::string_view::npos) {
    file.remove_prefix(slash + 1);
  }
  std::uint32_t hash = 2166136261u;
  for (const char c : file) {
    // Unsigned arithmetic wraps modulo 2^32, as FNV-1a needs, and the cast keeps a negative char
    // from spreading its sign into the upper bits.
    hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
  }
  // The two halves are folded by exclusive or: 0x12345678 gives 0x1234 ^ 0x5678 = 0x444C. The line
  // keeps its low 16 bits, so 65537 becomes 1.
  return ErrorPlace{static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFFu)),
                    static_cast<std::uint16_t>(site.line())};
}

void Raise(ErrorNumber number, const CallSite& site) {
  throw ZarnError{number, PlaceOf(site)};
}

std::string FormatReportLine(ErrorNumber number, ErrorPlace place) {
  std::array<char, kReportLineCapacity> buffer;
  // The text is copied out before buffer goes out of scope; the other overload returns a view into
  // the caller's array, valid only as long as that array.
  return std::string(FormatReportLine(number, place, buffer));
}

std::string_view FormatReportLine(ErrorNumber number, ErrorPlace place,
                                  std::span<char, kReportLineCapacity> buffer) {
  const std::string_view text = ErrorText(number);
  const int length =
      std::snprintf(buffer.data(), buffer.size(), "%.*s in module BMP-ZARN at address %04X:%04X",
                    static_cast<int>(text.size()), text.data(), place.segment, place.offset);
  // snprintf returns the length the whole line would have had, so for a cut line the view is held
  // to the capacity less the terminating zero.
  return {buffer.data(), std::min(static_cast<std::size_t>(length), buffer.size() - 1)};
}

}  // namespace zarn
