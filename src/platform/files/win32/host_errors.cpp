#include "platform/files/host_errors.h"

#include <windows.h>

#include "platform/files/host_error_table.h"

namespace zarn::platform {
namespace {

using E = ErrorNumber;

// ERROR_DISK_QUOTA_EXCEEDED, which mingw-w64's headers lack.
constexpr int kDiskQuotaExceeded = 1295;

// The Windows codes (GetLastError) in the same columns as the POSIX table.
constexpr HostErrorRow kRows[] = {
    //            open                    create                  read
    //            write                   close
    {ERROR_FILE_NOT_FOUND, E::PathNotFound, E::PathNotFound, E::PathFileAccessError, E::DiskFull,
     E::PathFileAccessError},
    {ERROR_PATH_NOT_FOUND, E::PathNotFound, E::PathNotFound, E::PathFileAccessError, E::DiskFull,
     E::PathFileAccessError},
    {ERROR_INVALID_DRIVE, E::PathNotFound, E::PathNotFound, E::PathFileAccessError, E::DiskFull,
     E::PathFileAccessError},
    // A file where a folder belongs (ENOTDIR): changing into it, searching it.
    {ERROR_DIRECTORY, E::PathNotFound, E::PathNotFound, E::PathFileAccessError, E::DiskFull,
     E::PathFileAccessError},
    {ERROR_BAD_NETPATH, E::PathNotFound, E::PathNotFound, E::PathFileAccessError, E::DiskFull,
     E::PathFileAccessError},
    {ERROR_FILENAME_EXCED_RANGE, E::BadFileName, E::BadFileName, E::PathFileAccessError,
     E::DiskFull, E::PathFileAccessError},
    {ERROR_INVALID_NAME, E::BadFileName, E::BadFileName, E::PathFileAccessError, E::DiskFull,
     E::PathFileAccessError},
    // Refused by the file's security or its read-only attribute: the open asks for reading
    // only, so reading is what was denied.
    {ERROR_ACCESS_DENIED, E::PathFileAccessError, E::PathFileAccessError, E::PathFileAccessError,
     E::PermissionDenied, E::PathFileAccessError},
    {ERROR_PRIVILEGE_NOT_HELD, E::PathFileAccessError, E::PathFileAccessError,
     E::PathFileAccessError, E::PermissionDenied, E::PathFileAccessError},
    // A write-protected disk.
    {ERROR_WRITE_PROTECT, E::PermissionDenied, E::PermissionDenied, E::PathFileAccessError,
     E::PermissionDenied, E::PermissionDenied},
    // Sharing and lock violations: another program holds the file.
    {ERROR_SHARING_VIOLATION, E::PermissionDenied, E::PermissionDenied, E::PermissionDenied,
     E::PermissionDenied, E::PermissionDenied},
    {ERROR_LOCK_VIOLATION, E::PermissionDenied, E::PermissionDenied, E::PermissionDenied,
     E::PermissionDenied, E::PermissionDenied},
    {ERROR_USER_MAPPED_FILE, E::PermissionDenied, E::PermissionDenied, E::PermissionDenied,
     E::PermissionDenied, E::PermissionDenied},
    // No free handle.
    {ERROR_TOO_MANY_OPEN_FILES, E::PathFileAccessError, E::TooManyFiles, E::PathFileAccessError,
     E::DiskFull, E::PathFileAccessError},
    // No room: for a create the directory has no free entry, for a write the disk is full.
    {ERROR_DISK_FULL, E::PathFileAccessError, E::TooManyFiles, E::PathFileAccessError, E::DiskFull,
     E::DiskFull},
    {ERROR_HANDLE_DISK_FULL, E::PathFileAccessError, E::TooManyFiles, E::PathFileAccessError,
     E::DiskFull, E::DiskFull},
    {kDiskQuotaExceeded, E::PathFileAccessError, E::TooManyFiles, E::PathFileAccessError,
     E::DiskFull, E::DiskFull},
    {ERROR_CANNOT_MAKE, E::PathFileAccessError, E::TooManyFiles, E::PathFileAccessError,
     E::DiskFull, E::DiskFull},
    {ERROR_FILE_TOO_LARGE, E::PathFileAccessError, E::PathFileAccessError, E::PathFileAccessError,
     E::DiskFull, E::DiskFull},
    {ERROR_FILE_EXISTS, E::PathFileAccessError, E::PathFileAccessError, E::PathFileAccessError,
     E::DiskFull, E::PathFileAccessError},
    {ERROR_ALREADY_EXISTS, E::PathFileAccessError, E::PathFileAccessError, E::PathFileAccessError,
     E::DiskFull, E::PathFileAccessError},
    {ERROR_CANT_RESOLVE_FILENAME, E::PathFileAccessError, E::PathFileAccessError,
     E::PathFileAccessError, E::DiskFull, E::PathFileAccessError},
    // Device failures.
    {ERROR_CRC, E::DeviceIoError, E::DeviceIoError, E::DeviceIoError, E::DeviceIoError,
     E::DeviceIoError},
    {ERROR_READ_FAULT, E::DeviceIoError, E::DeviceIoError, E::DeviceIoError, E::DeviceIoError,
     E::DeviceIoError},
    {ERROR_WRITE_FAULT, E::DeviceIoError, E::DeviceIoError, E::DeviceIoError, E::DeviceIoError,
     E::DeviceIoError},
    {ERROR_GEN_FAILURE, E::DeviceIoError, E::DeviceIoError, E::DeviceIoError, E::DeviceIoError,
     E::DeviceIoError},
    {ERROR_IO_DEVICE, E::DeviceIoError, E::DeviceIoError, E::DeviceIoError, E::DeviceIoError,
     E::DeviceIoError},
    {ERROR_DEV_NOT_EXIST, E::DeviceUnavailable, E::DeviceUnavailable, E::DeviceUnavailable,
     E::DeviceUnavailable, E::DeviceUnavailable},
    {ERROR_NETNAME_DELETED, E::DeviceUnavailable, E::DeviceUnavailable, E::DeviceUnavailable,
     E::DeviceUnavailable, E::DeviceUnavailable},
    {ERROR_NOT_READY, E::DiskNotReady, E::DiskNotReady, E::DiskNotReady, E::DiskNotReady,
     E::DiskNotReady},
    {ERROR_NOT_DOS_DISK, E::DiskMediaError, E::DiskMediaError, E::DiskMediaError, E::DiskMediaError,
     E::DiskMediaError},
    {ERROR_SECTOR_NOT_FOUND, E::DiskMediaError, E::DiskMediaError, E::DiskMediaError,
     E::DiskMediaError, E::DiskMediaError},
    {ERROR_NOT_ENOUGH_MEMORY, E::OutOfMemory, E::OutOfMemory, E::OutOfMemory, E::OutOfMemory,
     E::OutOfMemory},
    {ERROR_OUTOFMEMORY, E::OutOfMemory, E::OutOfMemory, E::OutOfMemory, E::OutOfMemory,
     E::OutOfMemory},
};

}  // namespace

ErrorNumber ErrorForHostFailure(HostOperation operation, int hostError) {
  return LookUpHostError(kRows, operation, hostError);
}

}  // namespace zarn::platform
