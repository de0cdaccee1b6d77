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

// The row of hostError, or the common row for a code without one, read in operation's column.
ErrorNumber LookUpHostError(std::span<const HostErrorRow> rows, HostOperation operation,
                            int hostError);

}  // namespace zarn::platform
