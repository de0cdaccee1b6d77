/*
 * Reads the leading bytes, size and identity of disk files through Win32 handles, and answers
 * small questions about names and the current directory. Both head readers widen a UTF-8 name,
 * open it and give the handle to HeadOf, which sorts out a failed open and closes a good handle
 * once ReadHead is done. Host errors pass through Refusal, so GetLastError has to be taken before
 * another call can replace it.
 */
#include "platform/files/read_only_file.h"

#include <windows.h>

#include <algorithm>

#include "platform/files/host_errors.h"
#include "platform/files/win32/listed_entry.h"
#include "platform/files/win32/wide_names.h"

namespace zarn::platform {
namespace {

// The other fields keep their defaults, so a read that fails halfway hands out none of the bytes
// gathered before it.
FileHead Refusal(HostOperation operation, DWORD hostError) {
  FileHead head;
  head.outcome = FileHeadOutcome::Refused;
  head.error = ErrorForHostFailure(operation, static_cast<int>(hostError));
  return head;
}

// Two hard links to one file give the same pair, whatever their paths. The high half is widened
// before the shift, as shifting a 32-bit value by 32 is undefined; halves 1 and 5 give
// 0x100000005.
FileIdentity IdentityFrom(const BY_HANDLE_FILE_INFORMATION& information) {
  return FileIdentity{
      information.dwVolumeSerialNumber,
      (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

// Reads the head of an open disk file, or says why not.
FileHead ReadHead(HANDLE handle, std::size_t limitBytes) {
  FileHead head;
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(handle, &information)) {
    return Refusal(HostOperation::Open, GetLastError());
  }
  // Ruled out before the size is used: a directory opens here too, and a device or pipe has no
  // fixed length to read up to.
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
      GetFileType(handle) != FILE_TYPE_DISK) {
    head.outcome = FileHeadOutcome::NotRegular;
    return head;
  }
  head.outcome = FileHeadOutcome::Read;
  head.sizeBytes = (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
  head.identity = IdentityFrom(information);
  // With a limit of 4, a 10-byte file gives 4 bytes while sizeBytes stays 10. The minimum is taken
  // in 64 bits, so a huge size is not cut down before it is compared.
  head.bytes.resize(
      static_cast<std::size_t>(std::min<std::uint64_t>(head.sizeBytes, std::uint64_t{limitBytes})));
  std::size_t got = 0;
  while (got < head.bytes.size()) {
    const std::size_t left = head.bytes.size() - got;
    // ReadFile counts in a DWORD, so a long remainder is read in pieces of at most 1 GiB. It may
    // also return fewer bytes than asked, hence the loop.
    const DWORD ask = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
    DWORD n = 0;
    if (!ReadFile(handle, head.bytes.data() + got, ask, &n, nullptr)) {
      return Refusal(HostOperation::Read, GetLastError());
    }
    // A successful read of no bytes is the end of the file; without the break the loop would not
    // end.
    if (n == 0) {  // shrunk since the size was taken
      head.bytes.resize(got);
      head.sizeBytes = got;
      break;
    }
    got += n;
  }
  return head;
}

// OPEN_EXISTING: a file that is gone stays gone. BACKUP_SEMANTICS lets a directory open, so that
// it is told apart from a refusal.
FileHead HeadOf(HANDLE handle, std::size_t limitBytes) {
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD hostError = GetLastError();
    if (hostError == ERROR_FILE_NOT_FOUND || hostError == ERROR_PATH_NOT_FOUND) {
      return FileHead{};
    }
    return Refusal(HostOperation::Open, hostError);
  }
  FileHead head = ReadHead(handle, limitBytes);
  // A failure inside ReadHead is already stored in head, so this call cannot disturb its error
  // code.
  CloseHandle(handle);
  return head;
}

}  // namespace

FileHead ReadFileHead(const std::string& path, std::size_t limitBytes) {
  const std::wstring widePath = FullPathOfUserPath(path);
  if (widePath.empty()) {
    return Refusal(HostOperation::Open, ERROR_INVALID_NAME);
  }
  return HeadOf(CreateFileW(widePath.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr),
                limitBytes);
}

FileHead ReadListedFileHead(const std::string& relativePath, std::size_t limitBytes) {
  const std::wstring widePath = WideFromUtf8(relativePath);
  if (widePath.empty()) {
    return Refusal(HostOperation::Open, ERROR_INVALID_NAME);
  }
  FileHead head =
      HeadOf(OpenListedEntry(widePath, GENERIC_READ, FILE_FLAG_BACKUP_SEMANTICS), limitBytes);
  // The converter's open cannot make a missing file of a name no path carries: it refuses it.
  if (head.outcome == FileHeadOutcome::Missing && FullPathOfListedName(widePath).empty()) {
    return Refusal(HostOperation::Create, ERROR_INVALID_NAME);
  }
  return head;
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  const std::wstring widePath = FullPathOfUserPath(path);
  if (widePath.empty()) {
    return std::nullopt;
  }
  // No access asked for: only the file's information is read, whatever shares others hold.
  const HANDLE handle = CreateFileW(widePath.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return std::nullopt;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  // Kept in a variable so that the handle is closed on success and failure alike.
  const bool known = GetFileInformationByHandle(handle, &information) != 0;
  CloseHandle(handle);
  if (!known) {
    return std::nullopt;
  }
  return IdentityFrom(information);
}

// Directories count as existing too. A name that cannot be converted, or whose attributes the host
// will not give, counts as absent.
bool NameExists(const std::string& path) {
  const std::wstring widePath = FullPathOfUserPath(path);
  return !widePath.empty() && GetFileAttributesW(widePath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// An empty optional means success. The full-path functions ask for the current directory at each
// call, so a change here moves the relative paths resolved afterwards.
std::optional<ErrorNumber> ChangeCurrentDirectory(const std::string& path) {
  const std::wstring widePath = WideFromUtf8(path);
  if (widePath.empty()) {
    return ErrorNumber::BadFileName;
  }
  if (!SetCurrentDirectoryW(widePath.c_str())) {
    return ErrorForHostFailure(HostOperation::Open, static_cast<int>(GetLastError()));
  }
  return std::nullopt;
}

}  // namespace zarn::platform
