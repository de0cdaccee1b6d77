/*
 * Lists the working directory with the kind of each entry, tells whether it can be opened for
 * listing, and makes directories. A listing runs over one DIR stream, and KindOf looks names up
 * against that stream's descriptor, so the stream has to stay open until the last entry is
 * classified. An entry that cannot be looked up becomes Other, while a failure of the listing
 * itself is raised.
 */
#include "platform/files/directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <memory>
#include <string_view>

#include "platform/files/host_errors.h"

namespace zarn::platform {
namespace {

struct DirectoryCloser {
  void operator()(DIR* directory) const { closedir(directory); }
};

DirectoryEntryKind KindOfLink(int directoryDescriptor, const char* name) {
  struct stat target;
  // Flags of 0 make fstatat follow the link, so the mode is that of the file it finally leads to.
  if (fstatat(directoryDescriptor, name, &target, 0) == 0 && S_ISREG(target.st_mode)) {
    return DirectoryEntryKind::LinkToRegularFile;
  }
  return DirectoryEntryKind::Other;  // dangling, a loop, or a link to something else
}

DirectoryEntryKind KindOf(int directoryDescriptor, const dirent& entry) {
  switch (entry.d_type) {
    case DT_REG: return DirectoryEntryKind::RegularFile;
    case DT_LNK: return KindOfLink(directoryDescriptor, entry.d_name);
    case DT_UNKNOWN: break;  // the file system does not say: ask
    default: return DirectoryEntryKind::Other;
  }
  struct stat status;
  // Without AT_SYMLINK_NOFOLLOW a link to a regular file would pass for the file itself, and a
  // dangling one would fail here.
  if (fstatat(directoryDescriptor, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return DirectoryEntryKind::Other;  // vanished since the listing
  }
  if (S_ISREG(status.st_mode)) {
    return DirectoryEntryKind::RegularFile;
  }
  if (S_ISLNK(status.st_mode)) {
    return KindOfLink(directoryDescriptor, entry.d_name);
  }
  return DirectoryEntryKind::Other;
}

}  // namespace

std::vector<DirectoryEntry> ListCurrentDirectory(const CallSite& site) {
  std::vector<DirectoryEntry> entries;
  const std::unique_ptr<DIR, DirectoryCloser> directory(opendir("."));
  if (!directory) {
    Raise(ErrorForHostFailure(HostOperation::List, errno), site);
  }
  const int descriptor = dirfd(directory.get());
  for (;;) {
    // Needed on every round: a failed fstatat in KindOf leaves errno set, and the end would then
    // pass for a failure.
    errno = 0;  // readdir answers the end and a failure alike, but for errno
    const dirent* entry = readdir(directory.get());
    if (entry == nullptr) {
      if (errno != 0) {
        Raise(ErrorForHostFailure(HostOperation::List, errno), site);
      }
      return entries;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") {
      continue;
    }
    // The name is copied because the next readdir may overwrite the entry it points into.
    entries.push_back(DirectoryEntry{std::string(name), KindOf(descriptor, *entry)});
  }
}

std::optional<ErrorNumber> ListingRefusal() {
  const std::unique_ptr<DIR, DirectoryCloser> directory(opendir("."));
  if (!directory) {
    return ErrorForHostFailure(HostOperation::List, errno);
  }
  return std::nullopt;
}

bool MakeDirectoryUnlessTaken(const std::string& path, const CallSite& site) {
  if (mkdir(path.c_str(), 0777) == 0) {
    return true;
  }
  // EEXIST comes for a file or a link of that name too, so false does not promise a directory.
  if (errno == EEXIST) {
    return false;
  }
  Raise(ErrorForHostFailure(HostOperation::Create, errno), site);
}

}  // namespace zarn::platform
