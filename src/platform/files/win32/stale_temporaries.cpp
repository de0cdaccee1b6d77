/*
 * Makes names for temporary files and sweeps away those that ended runs left behind. The sweep
 * lists a directory by pattern, filters what it finds by kind, size and exact name, and passes the
 * rest to RemoveIfEnded, where the exclusive open itself decides whether a file may go.
 */
#include "platform/files/stale_temporaries.h"

#include <windows.h>

#include "platform/files/temporary_name_noise.h"
#include "platform/files/win32/stale_sweep.h"
#include "platform/files/win32/wide_names.h"

namespace zarn::platform {
namespace {

// Deleted on close, and only when nobody else has it open: a live run's handle shares neither
// reading nor writing.
void RemoveIfEnded(const std::wstring& path) {
  // Test and removal are one step, so no run can open the file between them. A reparse point is
  // opened as itself, so a link's target is not touched.
  const HANDLE handle =
      CreateFileW(path.c_str(), GENERIC_READ | DELETE, 0, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    CloseHandle(handle);
  }
}

}  // namespace

// Only unique, not secret: the create refuses a name that exists, and the next one is tried.
std::string TemporaryNameFor(std::string_view target) {
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  // The process number fills the upper half, so two processes that read the same counter value
  // still start apart.
  unsigned long long mixed = static_cast<unsigned long long>(counter.QuadPart) ^
                             (static_cast<unsigned long long>(GetCurrentProcessId()) << 32);
  unsigned char noise[kTemporarySuffixLength] = {};
  for (unsigned char& byte : noise) {
    mixed = mixed * 6364136223846793005ull + 1442695040888963407ull;
    // The low bits of such a generator repeat after short periods, so the byte is taken from
    // higher up.
    byte = static_cast<unsigned char>(mixed >> 33);
  }
  return TemporaryNameFromNoise(target, noise);
}

void RemoveEndedRunsTemporariesIn(const std::wstring& directoryPrefix, std::string_view target,
                                  std::uint64_t largestBytes) {
  const std::wstring pattern =
      directoryPrefix + WideFromUtf8(std::string(kTemporaryPrefix) + std::string(target) + "~*");
  WIN32_FIND_DATAW found{};
  const HANDLE search =
      FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    return;
  }
  do {
    constexpr DWORD kNotPlain =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    const std::uint64_t size =
        (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    // The pattern only narrows the search, as Windows also matches wildcards against short names;
    // the exact form is checked here.
    if ((found.dwFileAttributes & kNotPlain) == 0 && size <= largestBytes &&
        IsTemporaryNameFor(Utf8FromWide(found.cFileName), target)) {
      RemoveIfEnded(directoryPrefix + found.cFileName);
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace zarn::platform
