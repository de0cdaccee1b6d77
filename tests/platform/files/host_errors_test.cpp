/*
 * Checks a table that turns an operation and the errno it failed with into the program's error
 * number. The operation matters as much as the code, since the same errno can lead to different
 * errors. The mapping is a plain function call, so no file is touched and rare codes are as easy
 * to test as common ones.
 */
#include "platform/files/host_errors.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace zarn::platform {
namespace {

// One expectation: this operation failing with this errno raises this error.
struct Row {
  HostOperation operation;
  int hostError;
  ErrorNumber expected;
};

TEST(ErrorForHostFailure, MapsEachOperationsCodes) {
  using enum HostOperation;
  using E = ErrorNumber;
  // ENOSPC shows why the operation is part of the key: it gives TooManyFiles for Create but
  // DiskFull for Write and Close. EMFILE likewise differs between Open and Create. The last two
  // rows, 0 and 12345, pin the fallback for Open, while EBADF and EINVAL show that Write falls
  // back to DiskFull.
  const Row rows[] = {
      {Open, ENOENT, E::PathNotFound},
      {Open, ENOTDIR, E::PathNotFound},
      {Create, ENOENT, E::PathNotFound},
      {Open, EACCES, E::PathFileAccessError},
      {Open, EPERM, E::PathFileAccessError},
      {Create, EACCES, E::PathFileAccessError},
      {Open, EROFS, E::PermissionDenied},
      {Create, EROFS, E::PermissionDenied},
      {Open, EAGAIN, E::PermissionDenied},
      {Read, EWOULDBLOCK, E::PermissionDenied},
      {Open, ETXTBSY, E::PermissionDenied},
      // A listing: refused access, no free handle, a directory gone or failing.
      {List, EACCES, E::PathFileAccessError},
      {List, EMFILE, E::TooManyFiles},
      {List, ENFILE, E::TooManyFiles},
      {List, ENOENT, E::PathNotFound},
      {List, EIO, E::DeviceIoError},
      {List, ENOMEM, E::OutOfMemory},
      {Close, EBUSY, E::PermissionDenied},
      {Open, EMFILE, E::PathFileAccessError},
      {Open, ENFILE, E::PathFileAccessError},
      {Create, EMFILE, E::TooManyFiles},
      {Create, ENFILE, E::TooManyFiles},
      {Create, ENOSPC, E::TooManyFiles},
      {Create, EDQUOT, E::TooManyFiles},
      {Create, EEXIST, E::PathFileAccessError},
      {Open, ELOOP, E::PathFileAccessError},
      {Open, EIO, E::DeviceIoError},
      {Read, EIO, E::DeviceIoError},
      {Close, EIO, E::DeviceIoError},
      {Open, ENXIO, E::DeviceUnavailable},
      {Open, ENODEV, E::DeviceUnavailable},
      {Open, ENOMEDIUM, E::DiskNotReady},
      {Read, EMEDIUMTYPE, E::DiskMediaError},
      {Open, ENOMEM, E::OutOfMemory},
      {Read, EBADF, E::PathFileAccessError},
      {Read, EISDIR, E::PathFileAccessError},
      {Close, EBADF, E::PathFileAccessError},
      {Open, ENAMETOOLONG, E::BadFileName},
      // Writes: a full disk unless the host names another cause.
      {Write, ENOSPC, E::DiskFull},
      {Write, EFBIG, E::DiskFull},
      {Write, EDQUOT, E::DiskFull},
      {Write, EIO, E::DeviceIoError},
      {Write, EROFS, E::PermissionDenied},
      {Write, EAGAIN, E::PermissionDenied},
      {Write, EBADF, E::DiskFull},
      {Write, EINVAL, E::DiskFull},
      {Close, ENOSPC, E::DiskFull},
      {Open, 0, E::PathFileAccessError},
      {Open, 12345, E::PathFileAccessError},
  };
  // EXPECT lets the loop go on after a mismatch, so one run reports all wrong rows; the message
  // names the pair because the line number is the same for each.
  for (const Row& row : rows) {
    EXPECT_EQ(ErrorForHostFailure(row.operation, row.hostError), row.expected)
        << "operation " << static_cast<int>(row.operation) << ", errno " << row.hostError;
  }
}

}  // namespace
}  // namespace zarn::platform
