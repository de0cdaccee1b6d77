#include "platform/files/host_errors.h"

#include <cerrno>

#include "platform/files/host_error_table.h"

namespace zarn::platform {
namespace {

using namespace host_error_cells;

// One row per host code. EWOULDBLOCK and EAGAIN share a value on Linux; both are listed so the
// table reads the same on any host.
constexpr HostErrorRow kRows[] = {
    // clang-format off
    //             open       create     read       write      close
    {ENOENT,       kNoPath,   kNoPath,   kAccess,   kFull,     kAccess},
    {ENOTDIR,      kNoPath,   kNoPath,   kAccess,   kFull,     kAccess},
    {ENAMETOOLONG, kBadName,  kBadName,  kAccess,   kFull,     kAccess},
    // Refused by permission: the open asks for reading only, so reading is what was denied.
    {EACCES,       kAccess,   kAccess,   kAccess,   kDenied,   kAccess},
    {EPERM,        kAccess,   kAccess,   kAccess,   kDenied,   kAccess},
    {EISDIR,       kAccess,   kAccess,   kAccess,   kFull,     kAccess},
    // A write-protected disk.
    {EROFS,        kDenied,   kDenied,   kAccess,   kDenied,   kDenied},
    // Sharing and lock violations.
    {EAGAIN,       kDenied,   kDenied,   kDenied,   kDenied,   kDenied},
    {EWOULDBLOCK,  kDenied,   kDenied,   kDenied,   kDenied,   kDenied},
    {ETXTBSY,      kDenied,   kDenied,   kDenied,   kDenied,   kDenied},
    {EBUSY,        kDenied,   kDenied,   kDenied,   kDenied,   kDenied},
    {EDEADLK,      kDenied,   kDenied,   kDenied,   kDenied,   kDenied},
    // No free handle: the open's "any other answer"; a create that cannot get one counts as
    // "Too many files".
    {EMFILE,       kAccess,   kTooMany,  kAccess,   kFull,     kAccess},
    {ENFILE,       kAccess,   kTooMany,  kAccess,   kFull,     kAccess},
    // No room: for a create the directory has no free entry, for a write the disk is full.
    {ENOSPC,       kAccess,   kTooMany,  kAccess,   kFull,     kFull},
    {EDQUOT,       kAccess,   kTooMany,  kAccess,   kFull,     kFull},
    {EFBIG,        kAccess,   kAccess,   kAccess,   kFull,     kFull},
    {EEXIST,       kAccess,   kAccess,   kAccess,   kFull,     kAccess},
    {ELOOP,        kAccess,   kAccess,   kAccess,   kFull,     kAccess},
    // Device failures.
    {EIO,          kDeviceIo, kDeviceIo, kDeviceIo, kDeviceIo, kDeviceIo},
    {ENXIO,        kNoDevice, kNoDevice, kNoDevice, kNoDevice, kNoDevice},
    {ENODEV,       kNoDevice, kNoDevice, kNoDevice, kNoDevice, kNoDevice},
    {ENOMEDIUM,    kNotReady, kNotReady, kNotReady, kNotReady, kNotReady},
    {EMEDIUMTYPE,  kMedia,    kMedia,    kMedia,    kMedia,    kMedia},
    {ENOMEM,       kNoMemory, kNoMemory, kNoMemory, kNoMemory, kNoMemory},
    // clang-format on
};

}  // namespace

ErrorNumber ErrorForHostFailure(HostOperation operation, int hostError) {
  return LookUpHostError(kRows, operation, hostError);
}

}  // namespace zarn::platform
