// Replacing a file on the host so that a failed or interrupted save never destroys the earlier
// file: the new content goes to a temporary file beside it, which takes the name only once
// every byte is written and flushed.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "errors/error.h"

namespace zarn::platform {

// Writes the parts in order, each in one write request straight from the caller's memory, to a
// temporary file in the directory of name, flushes it and renames it over name. Every path is
// taken relative to a descriptor of that directory, so a working directory of any depth, or
// under a parent the user may not search, works as well as any other.
//
// The temporary file has no name while it is written where the filesystem allows that (Linux
// O_TMPFILE), and is linked as ".<name>.XXXXXX" just before the rename; elsewhere it is created
// under that name. Either way it stays locked while the run goes on, and a save removes the
// temporary files that runs which have ended left for name.
//
// The new file keeps the permission bits of the file it replaces; a new name gets 0666 less the
// umask. Refused with "Path/File access error", before anything is written: a name that is a
// symbolic link, a directory or any other non-regular file, and an existing file without any
// write permission bit (for root as well). On any failure the earlier file stays as it was and
// no temporary file is left behind.
void ReplaceFileAtomically(std::string_view name,
                           std::span<const std::span<const std::uint8_t>> parts,
                           const CallSite& site = CallSite::current());

// As ReplaceFileAtomically, but never in the place of anything name holds: "Path/File access
// error" when name exists (a file, a link, anything), before anything is written, and also when
// another program makes it between that check and the moment the new file takes the name.
void WriteNewFileAtomically(std::string_view name,
                            std::span<const std::span<const std::uint8_t>> parts,
                            const CallSite& site = CallSite::current());

}  // namespace zarn::platform
