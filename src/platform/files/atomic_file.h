// Replacing files on the host so that a failed or interrupted save never destroys the earlier
// file: the new content goes to a temporary file beside it, which takes the name only once
// every byte is written and flushed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "errors/error.h"

namespace zarn::platform {

struct FileToSave {
  std::string_view name;
  std::span<const std::span<const std::uint8_t>> parts;  // written in order
};

// Saves the files as one: every target is looked at first and every temporary file written and
// flushed before the first rename, and the renames go in the order given. A failure before the
// first rename leaves every earlier file as it was; only a failure between two renames leaves
// some files new and the rest as they were. replaced, when given, gets the name of each file as
// its rename succeeds, so that a caller can tell the user which files a failed save left new; a
// file that held the new bytes already is not renamed and not named.
//
// Each part goes out in one write request straight from the caller's memory, to a temporary file
// in the directory of its name. Every path is taken relative to a descriptor of that directory,
// so a working directory of any depth, or under a parent the user may not search, works as well
// as any other.
//
// The temporary file has no name while it is written where the filesystem allows that (Linux
// O_TMPFILE), and is linked as ".bmpzarn~<name>~XXXXXX.tmp" just before the rename; elsewhere
// it is created under that name. The unnamed way is kept because a run killed while it writes
// then leaves nothing at all, where a named file would wait for a later run of the same user
// (the sweep takes no one else's). Either way it stays locked while the run goes on. A save
// removes the temporary files that ended runs left for its names, and only those: the name has
// that form, the file is a regular file of this user, no longer than the new content, and no
// run holds its lock. listedNames, when given, is the directory's listing made earlier in the
// run, so that the save does not list it again.
//
// The new file keeps the owner and group (where this process may set them), the permission
// bits and the extended attributes (the POSIX ACL among them) of the file it replaces; a new
// name gets 0666 less the umask. A target that already holds exactly the new bytes, and
// would keep its owner and mode, is only flushed: its inode and modification time stay.
// Refused with the error LookAtTarget gives (posix/replace_target.h), before anything is written.
void ReplaceFilesAtomically(std::span<const FileToSave> files,
                            const std::vector<std::string_view>* listedNames = nullptr,
                            std::vector<std::string_view>* replaced = nullptr,
                            const CallSite& site = CallSite::current());

void ReplaceFileAtomically(std::string_view name,
                           std::span<const std::span<const std::uint8_t>> parts,
                           const CallSite& site = CallSite::current());

// What the save's own look at name, before it writes anything, refuses a replace with, or
// nothing: the prediction of a run (zarnfont check) asks the save itself.
std::optional<ErrorNumber> ReplaceRefusal(std::string_view name);

// As ReplaceFilesAtomically, but never in the place of anything a name holds: "Path/File access
// error" when a name exists (a file, a link, anything), before anything is written, and also
// when another program makes it between that check and the moment the new file takes the name
// (on a filesystem with a rename that refuses a taken name, or with hard links; elsewhere, such
// as exFAT through FUSE, only a last look just before the rename).
void WriteNewFilesAtomically(std::span<const FileToSave> files,
                             const CallSite& site = CallSite::current());

void WriteNewFileAtomically(std::string_view name,
                            std::span<const std::span<const std::uint8_t>> parts,
                            const CallSite& site = CallSite::current());

}  // namespace zarn::platform
