// The failure table's shape, shared by every host: one row per host code, one column per
// operation. Each host's host_errors.cpp holds its own rows.
#pragma once

#include <span>

#include "platform/files/host_errors.h"

namespace zarn::platform {

struct HostErrorRow {
  int hostError;
  ErrorNumber open;
  ErrorNumber create;
  ErrorNumber read;
  ErrorNumber write;
  ErrorNumber close;
};

// Short names for the table's cells, so that each host's rows read one line a code, column under
// column.
namespace host_error_cells {
inline constexpr ErrorNumber kNoPath = ErrorNumber::PathNotFound;
inline constexpr ErrorNumber kBadName = ErrorNumber::BadFileName;
inline constexpr ErrorNumber kAccess = ErrorNumber::PathFileAccessError;
inline constexpr ErrorNumber kFull = ErrorNumber::DiskFull;
inline constexpr ErrorNumber kDenied = ErrorNumber::PermissionDenied;
inline constexpr ErrorNumber kTooMany = ErrorNumber::TooManyFiles;
inline constexpr ErrorNumber kDeviceIo = ErrorNumber::DeviceIoError;
inline constexpr ErrorNumber kNoDevice = ErrorNumber::DeviceUnavailable;
inline constexpr ErrorNumber kNotReady = ErrorNumber::DiskNotReady;
inline constexpr ErrorNumber kMedia = ErrorNumber::DiskMediaError;
inline constexpr ErrorNumber kNoMemory = ErrorNumber::OutOfMemory;
}  // namespace host_error_cells

// The row of hostError, or the common row for a code without one, read in operation's column.
ErrorNumber LookUpHostError(std::span<const HostErrorRow> rows, HostOperation operation,
                            int hostError);

}  // namespace zarn::platform
