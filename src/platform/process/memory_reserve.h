// Heap held back for the report of a failed allocation. Without it, a host that refuses the
// first allocation may leave no memory even for the exception that says so.
#pragma once

namespace zarn::platform {

// Holds the reserve and makes the first allocation the host refuses release it and fail as
// std::bad_alloc, so that the report of that failure has memory to run on. False when the host
// cannot give even the reserve; nothing is held then.
bool HoldMemoryReserve();

}  // namespace zarn::platform
