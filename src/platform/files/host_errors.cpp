#include "platform/files/host_errors.h"

#include <cerrno>

namespace zarn::platform {
namespace {

using E = ErrorNumber;

struct HostErrorRow {
  int hostError;
  ErrorNumber open;
  ErrorNumber create;
  ErrorNumber read;
  ErrorNumber write;
  ErrorNumber close;
};

// One row per host code; a code without a row takes kOtherwise. EWOULDBLOCK and EAGAIN share a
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

constexpr HostErrorRow kOtherwise = {
    0,           E::PathFileAccessError, E::PathFileAccessError, E::PathFileAccessError,
    E::DiskFull, E::PathFileAccessError};

ErrorNumber Column(const HostErrorRow& row, HostOperation operation) {
  switch (operation) {
    case HostOperation::Open:
      return row.open;
    case HostOperation::Create:
      return row.create;
    case HostOperation::Read:
      return row.read;
    case HostOperation::Write:
      return row.write;
    case HostOperation::Close:
      return row.close;
    case HostOperation::List:
      // A listing needs a handle as a create does: without a free one it is "Too many files".
      return row.create;
  }
  return row.open;
}

}  // namespace

ErrorNumber ErrorForHostFailure(HostOperation operation, int hostError) {
  for (const HostErrorRow& row : kRows) {
    if (row.hostError == hostError) {
      return Column(row, operation);
    }
  }
  return Column(kOtherwise, operation);
}

}  // namespace zarn::platform
