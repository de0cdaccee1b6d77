#include "platform/files/host_error_table.h"

namespace zarn::platform {
namespace {

using namespace host_error_cells;

constexpr HostErrorRow kOtherwise = {0, kAccess, kAccess, kAccess, kFull, kAccess};

ErrorNumber Column(const HostErrorRow& row, HostOperation operation) {
  switch (operation) {
    case HostOperation::Open: return row.open;
    case HostOperation::Create: return row.create;
    case HostOperation::Read: return row.read;
    case HostOperation::Write: return row.write;
    case HostOperation::Close: return row.close;
    case HostOperation::List:
      // A listing needs a handle as a create does: without a free one it is "Too many files".
      return row.create;
  }
  return row.open;
}

}  // namespace

ErrorNumber LookUpHostError(std::span<const HostErrorRow> rows, HostOperation operation,
                            int hostError) {
  for (const HostErrorRow& row : rows) {
    if (row.hostError == hostError) {
      return Column(row, operation);
    }
  }
  return Column(kOtherwise, operation);
}

}  // namespace zarn::platform
