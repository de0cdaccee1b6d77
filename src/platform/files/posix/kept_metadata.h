// What a replaced file carried beside its bytes, carried over to the file that takes its place:
// owner and group (where this process may set them), the permission bits, the extended
// attributes (the POSIX ACL among them). A filesystem without them has nothing to keep.
#pragma once

#include <sys/stat.h>

#include <span>

#include "errors/error.h"

namespace zarn::platform {

// The earlier file, opened for reading where this user may (descriptor -1 otherwise), and
// reached by name in the directory open as directory for what a descriptor cannot give.
struct EarlierFile {
  struct stat status;
  int descriptor = -1;
  int directory = -1;
  const char* name = nullptr;
};

// Gives the open file target what earlier carried. A failure other than "not here" or "not
// allowed" is reported as the file's completion (the close) would be.
void KeepMetadata(const EarlierFile& earlier, int target, const CallSite& site);

// Whether a replace would give the file exactly what it already has: only its own owner can
// keep the owner (or root), and set-user-ID, set-group-ID and sticky bits are never carried.
bool ReplaceKeepsOwnerAndMode(const struct stat& status);

}  // namespace zarn::platform
