// Replacing a file on the host so that a failed or interrupted save never destroys the earlier
// file: the new content goes to a temporary file beside it, which takes the name only once
// every byte is written and flushed.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "errors/error.h"

namespace zarn::platform {

// A file size limit must show as a failed write ("Disk full"), not end the process: the program
// calls this at its start.
void IgnoreFileSizeSignal();

// Writes the parts in order, each in one write request straight from the caller's memory, to a
// temporary file in the directory of name, flushes it and renames it over name. The new file
// keeps the permission bits of the file it replaces; a new name gets 0666 less the umask.
// Refused with "Path/File access error", before anything is written: a name that is a symbolic
// link, a directory or any other non-regular file, and an existing file without any write
// permission bit (for root as well). On any failure the earlier file stays as it was and no
// temporary file is left behind.
void ReplaceFileAtomically(std::string_view name,
                           std::span<const std::span<const std::uint8_t>> parts,
                           const CallSite& site = CallSite::current());

}  // namespace zarn::platform
