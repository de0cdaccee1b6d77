#include "platform/files/host_errors.h"

#include <cerrno>

#include "platform/files/host_error_table.h"

namespace zarn::platform {
namespace {

using E = ErrorNumber;

// One row per host code. EWOULDBLOCK and EAGAIN share a
// value on Linux; both are listed so the table reads the same on any host.
constexpr HostErrorRow kRows[] = {
    //            open                    create                  read
    //            write                   close
    {ENOENT, E::PathNotFound, E::PathNotFound, E::PathFileAccessError, E::DiskFull,
     E::PathFileAccessError},
    {ENOTDIR, E::PathNotFound, E::PathNotFound, E::PathFileAccessError, E::DiskFull,
     E::PathFileAccessError},
    {ENAMETOOLONG, E::BadFileName, E::BadFileName, E::PathFileAccessError, E::DiskFull,
     E::PathFileAccessError},
    // Refused by permission: the open asks for reading only, so reading is what was denied.
    {EACCES, E::PathFileAccessError, E::PathFileAccessError, E::PathFileAccessError,
     E::PermissionDenied, E::PathFileAccessError},
    {EPERM, E::PathFileAccessError, E::PathFileAccessError, E::PathFileAccessError,
     E::PermissionDenied, E::PathFileAccessError},
    {EISDIR, E::PathFileAccessError, E::PathFileAccessError, E::PathFileAccessError, E::DiskFull,
     E::PathFileAccessError},
    // A write-protected disk.
    {EROFS, E::PermissionDenied, E::PermissionDenied, E::PathFileAccessError, E::PermissionDenied,
     E::PermissionDenied},
    // Sharing and lock violations.
    {EAGAIN, E::PermissionDenied, E::PermissionDenied, E::PermissionDenied, E::PermissionDenied,
     E::PermissionDenied},
    {EWOULDBLOCK, E::PermissionDenied, E::PermissionDenied, E::PermissionDenied,
     E::PermissionDenied, E::PermissionDenied},
    {ETXTBSY, E::PermissionDenied, E::PermissionDenied, E::PermissionDenied, E::PermissionDenied,
     E::PermissionDenied},
    {EBUSY, E::PermissionDenied, E::PermissionDenied, E::PermissionDenied, E::PermissionDenied,
     E::PermissionDenied},
    {EDEADLK, E::PermissionDenied, E::PermissionDenied, E::PermissionDenied, E::PermissionDenied,
     E::PermissionDenied},
    // No free handle: the open's "any other answer"; a create that cannot get one counts as
    // "Too many files".
    {EMFILE, E::PathFileAccessError, E::TooManyFiles, E::PathFileAccessError, E::DiskFull,
     E::PathFileAccessError},
    {ENFILE, E::PathFileAccessError, E::TooManyFiles, E::PathFileAccessError, E::DiskFull,
     E::PathFileAccessError},
    // No room: for a create the directory has no free entry, for a write the disk is full.
    {ENOSPC, E::PathFileAccessError, E::TooManyFiles, E::PathFileAccessError, E::DiskFull,
     E::DiskFull},
    {EDQUOT, E::PathFileAccessError, E::TooManyFiles, E::PathFileAccessError, E::DiskFull,
     E::DiskFull},
    {EFBIG, E::PathFileAccessError, E::PathFileAccessError, E::PathFileAccessError, E::DiskFull,
     E::DiskFull},
    {EEXIST, E::PathFileAccessError, E::PathFileAccessError, E::PathFileAccessError, E::DiskFull,
     E::PathFileAccessError},
    {ELOOP, E::PathFileAccessError, E::PathFileAccessError, E::PathFileAccessError, E::DiskFull,
     E::PathFileAccessError},
    // Device failures.
    {EIO, E::DeviceIoError, E::DeviceIoError, E::DeviceIoError, E::DeviceIoError, E::DeviceIoError},
    {ENXIO, E::DeviceUnavailable, E::DeviceUnavailable, E::DeviceUnavailable, E::DeviceUnavailable,
     E::DeviceUnavailable},
    {ENODEV, E::DeviceUnavailable, E::DeviceUnavailable, E::DeviceUnavailable, E::DeviceUnavailable,
     E::DeviceUnavailable},
    {ENOMEDIUM, E::DiskNotReady, E::DiskNotReady, E::DiskNotReady, E::DiskNotReady,
     E::DiskNotReady},
    {EMEDIUMTYPE, E::DiskMediaError, E::DiskMediaError, E::DiskMediaError, E::DiskMediaError,
     E::DiskMediaError},
    {ENOMEM, E::OutOfMemory, E::OutOfMemory, E::OutOfMemory, E::OutOfMemory, E::OutOfMemory},
};

}  // namespace

ErrorNumber ErrorForHostFailure(HostOperation operation, int hostError) {
  return LookUpHostError(kRows, operation, hostError);
}

}  // namespace zarn::platform
