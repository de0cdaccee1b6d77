#include "platform/files/host_file.h"

#include <io.h>
#include <windows.h>

#include <fcntl.h>

#include "platform/files/host_errors.h"
#include "platform/files/win32/listed_entry.h"
#include "platform/files/win32/wide_names.h"

// HostFile keeps a C runtime descriptor: _open_osfhandle wraps the Windows handle, so the
// structure the file layers above share is the same on every host.
namespace zarn::platform {
namespace {

[[noreturn]] void RaiseLastError(HostOperation operation, const CallSite& site) {
  Raise(ErrorForHostFailure(operation, static_cast<int>(GetLastError())), site);
}

// CREATE_NEW fails on any entry of that name, a link as well, so nothing is created through one.
// The full path keeps the file in the folder: "c:d.bmp" is not made on drive C. A name no path
// can carry is not made at all.
void CreateEmptyFile(const std::wstring& relativePath, const CallSite& site) {
  const std::wstring path = FullPathOfListedName(relativePath);
  if (path.empty()) {
    Raise(ErrorForHostFailure(HostOperation::Create, ERROR_INVALID_NAME), site);
  }
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    RaiseLastError(HostOperation::Create, site);
  }
  if (!CloseHandle(handle)) {
    RaiseLastError(HostOperation::Close, site);
  }
}

HANDLE HandleOf(const HostFile& file) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(file.descriptor));
}

// Takes the handle over into file, or closes it and raises.
HostFile AdoptHandle(HANDLE handle, const CallSite& site) {
  // A device or a pipe (reached through a link) has no byte positions; only a file on a disk is
  // read.
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    Raise(ErrorNumber::PathFileAccessError, site);
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle, &size)) {
    const DWORD hostError = GetLastError();
    CloseHandle(handle);
    Raise(ErrorForHostFailure(HostOperation::Open, static_cast<int>(hostError)), site);
  }
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (descriptor < 0) {
    CloseHandle(handle);
    Raise(ErrorForHostFailure(HostOperation::Open, ERROR_TOO_MANY_OPEN_FILES), site);
  }
  return HostFile{descriptor, static_cast<std::uint64_t>(size.QuadPart)};
}

}  // namespace

HostFile OpenHostFileForReading(const std::string& path, const CallSite& site) {
  const std::wstring widePath = WideFromUtf8(path);
  if (widePath.empty()) {
    Raise(ErrorNumber::BadFileName, site);
  }
  bool created = false;
  for (;;) {
    // Reading only, as on every host: asking for more would show others a writer.
    const HANDLE handle = OpenListedEntry(widePath, GENERIC_READ, FILE_ATTRIBUTE_NORMAL);
    if (handle != INVALID_HANDLE_VALUE) {
      return AdoptHandle(handle, site);
    }
    const DWORD hostError = GetLastError();
    if (hostError == ERROR_FILE_NOT_FOUND && !created) {
      // A missing directory is ERROR_PATH_NOT_FOUND, and "Path not found" without a create.
      CreateEmptyFile(widePath, site);
      created = true;
      continue;
    }
    Raise(ErrorForHostFailure(HostOperation::Open, static_cast<int>(hostError)), site);
  }
}

std::size_t ReadHostFileAt(HostFile& file, std::uint64_t byteOffset, std::span<std::uint8_t> into,
                           const CallSite& site) {
  const HANDLE handle = HandleOf(file);
  std::size_t total = 0;
  while (total < into.size()) {
    const std::uint64_t at = byteOffset + total;
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(at);
    position.OffsetHigh = static_cast<DWORD>(at >> 32);
    const std::size_t left = into.size() - total;
    const DWORD ask = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
    DWORD got = 0;
    if (!ReadFile(handle, into.data() + total, ask, &got, &position)) {
      const DWORD hostError = GetLastError();
      if (hostError == ERROR_HANDLE_EOF) {
        break;  // a read from at or past the end
      }
      Raise(ErrorForHostFailure(HostOperation::Read, static_cast<int>(hostError)), site);
    }
    if (got == 0) {
      break;
    }
    total += got;
    if (total < into.size() && byteOffset + total >= file.sizeAtOpenBytes) {
      break;  // reached the size seen at the open: asking again would only say so
    }
  }
  return total;
}

void CloseHostFile(HostFile& file, const CallSite& site) {
  const int descriptor = file.descriptor;
  file.descriptor = -1;
  if (descriptor < 0) {
    return;
  }
  // _close closes the handle too, and forgets the descriptor even when the handle reports a
  // failure.
  if (_close(descriptor) != 0) {
    RaiseLastError(HostOperation::Close, site);
  }
}

void ReleaseHostFile(HostFile& file) noexcept {
  if (file.descriptor >= 0) {
    _close(file.descriptor);
  }
  file.descriptor = -1;
}

}  // namespace zarn::platform
