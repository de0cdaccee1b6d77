#include "platform/files/host_errors.h"

#include <windows.h>

#include "platform/files/host_error_table.h"

namespace zarn::platform {
namespace {

using namespace host_error_cells;

// ERROR_DISK_QUOTA_EXCEEDED, which mingw-w64's headers lack.
constexpr int kDiskQuotaExceeded = 1295;

// The Windows codes (GetLastError) in the same columns as the POSIX table.
constexpr HostErrorRow kRows[] = {
    // clang-format off
    //                            open       create     read       write      close
    {ERROR_FILE_NOT_FOUND,        kNoPath,   kNoPath,   kAccess,   kFull,     kAccess},
    {ERROR_PATH_NOT_FOUND,        kNoPath,   kNoPath,   kAccess,   kFull,     kAccess},
    {ERROR_INVALID_DRIVE,         kNoPath,   kNoPath,   kAccess,   kFull,     kAccess},
    // A file where a folder belongs (ENOTDIR): changing into it, searching it.
    {ERROR_DIRECTORY,             kNoPath,   kNoPath,   kAccess,   kFull,     kAccess},
    {ERROR_BAD_NETPATH,           kNoPath,   kNoPath,   kAccess,   kFull,     kAccess},
    {ERROR_FILENAME_EXCED_RANGE,  kBadName,  kBadName,  kAccess,   kFull,     kAccess},
    {ERROR_INVALID_NAME,          kBadName,  kBadName,  kAccess,   kFull,     kAccess},
    // Refused by the file's security or its read-only attribute: the open asks for reading
    // only, so reading is what was denied.
    {ERROR_ACCESS_DENIED,         kAccess,   kAccess,   kAccess,   kDenied,   kAccess},
    {ERROR_PRIVILEGE_NOT_HELD,    kAccess,   kAccess,   kAccess,   kDenied,   kAccess},
    // A write-protected disk.
    {ERROR_WRITE_PROTECT,         kDenied,   kDenied,   kAccess,   kDenied,   kDenied},
    // Sharing and lock violations: another program holds the file.
    {ERROR_SHARING_VIOLATION,     kDenied,   kDenied,   kDenied,   kDenied,   kDenied},
    {ERROR_LOCK_VIOLATION,        kDenied,   kDenied,   kDenied,   kDenied,   kDenied},
    {ERROR_USER_MAPPED_FILE,      kDenied,   kDenied,   kDenied,   kDenied,   kDenied},
    // No free handle.
    {ERROR_TOO_MANY_OPEN_FILES,   kAccess,   kTooMany,  kAccess,   kFull,     kAccess},
    // No room: for a create the directory has no free entry, for a write the disk is full.
    {ERROR_DISK_FULL,             kAccess,   kTooMany,  kAccess,   kFull,     kFull},
    {ERROR_HANDLE_DISK_FULL,      kAccess,   kTooMany,  kAccess,   kFull,     kFull},
    {kDiskQuotaExceeded,          kAccess,   kTooMany,  kAccess,   kFull,     kFull},
    {ERROR_CANNOT_MAKE,           kAccess,   kTooMany,  kAccess,   kFull,     kFull},
    {ERROR_FILE_TOO_LARGE,        kAccess,   kAccess,   kAccess,   kFull,     kFull},
    {ERROR_FILE_EXISTS,           kAccess,   kAccess,   kAccess,   kFull,     kAccess},
    {ERROR_ALREADY_EXISTS,        kAccess,   kAccess,   kAccess,   kFull,     kAccess},
    {ERROR_CANT_RESOLVE_FILENAME, kAccess,   kAccess,   kAccess,   kFull,     kAccess},
    // Device failures.
    {ERROR_CRC,                   kDeviceIo, kDeviceIo, kDeviceIo, kDeviceIo, kDeviceIo},
    {ERROR_READ_FAULT,            kDeviceIo, kDeviceIo, kDeviceIo, kDeviceIo, kDeviceIo},
    {ERROR_WRITE_FAULT,           kDeviceIo, kDeviceIo, kDeviceIo, kDeviceIo, kDeviceIo},
    {ERROR_GEN_FAILURE,           kDeviceIo, kDeviceIo, kDeviceIo, kDeviceIo, kDeviceIo},
    {ERROR_IO_DEVICE,             kDeviceIo, kDeviceIo, kDeviceIo, kDeviceIo, kDeviceIo},
    {ERROR_DEV_NOT_EXIST,         kNoDevice, kNoDevice, kNoDevice, kNoDevice, kNoDevice},
    {ERROR_NETNAME_DELETED,       kNoDevice, kNoDevice, kNoDevice, kNoDevice, kNoDevice},
    {ERROR_NOT_READY,             kNotReady, kNotReady, kNotReady, kNotReady, kNotReady},
    {ERROR_NOT_DOS_DISK,          kMedia,    kMedia,    kMedia,    kMedia,    kMedia},
    {ERROR_SECTOR_NOT_FOUND,      kMedia,    kMedia,    kMedia,    kMedia,    kMedia},
    {ERROR_NOT_ENOUGH_MEMORY,     kNoMemory, kNoMemory, kNoMemory, kNoMemory, kNoMemory},
    {ERROR_OUTOFMEMORY,           kNoMemory, kNoMemory, kNoMemory, kNoMemory, kNoMemory},
    // clang-format on
};

}  // namespace

ErrorNumber ErrorForHostFailure(HostOperation operation, int hostError) {
  return LookUpHostError(kRows, operation, hostError);
}

}  // namespace zarn::platform
