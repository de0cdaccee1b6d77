// POSIX: the save's look at a name before it writes anything: what may be replaced, what is free,
// and whether the directory takes a new file. One function, so that a prediction of a run (zarnfont
// check) and the run's own save cannot disagree.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "errors/error.h"

namespace zarn::platform {

struct SplitName {
  std::string directory;  // with its last separator ("sub/"), "." for a bare name
  std::string base;       // empty for "" or "dir/"
};
SplitName SplitDirectoryAndBase(std::string_view name);

struct TargetLook {
  std::optional<ErrorNumber> refusal;  // the error the save raises, before writing anything
  std::optional<struct stat> earlier;  // the file a replace takes the place of
};

// For a replace (keepExisting false): refuses a name that is a symbolic link, a directory or
// any other non-regular file, an existing file without any write permission bit (for root as
// well) or without write access for this user, another user's file in a sticky directory that
// is not this user's (unless root), an append-only or immutable file or an append-only
// directory (which no rename replaces), and a directory this user may not make a file in. For a new
// file (keepExisting true): refuses a name that holds anything, even a dangling link, and the same
// directory. directory is a descriptor of the directory, name a name in it.
TargetLook LookAtTarget(int directory, const std::string& name, bool keepExisting);

}  // namespace zarn::platform
