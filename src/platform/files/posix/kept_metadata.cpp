#include "platform/files/posix/kept_metadata.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files/host_errors.h"

namespace zarn::platform {
namespace {

// Calls this filesystem or this process does not have: nothing to keep, or nothing it may set.
bool IsNotHereOrNotAllowed(int hostError) {
  return hostError == ENOSYS || hostError == EOPNOTSUPP || hostError == ENOTSUP ||
         hostError == EPERM || hostError == EACCES;
}

[[noreturn]] void RaiseCompletionFailure(int hostError, const CallSite& site) {
  Raise(ErrorForHostFailure(HostOperation::Close, hostError), site);
}

void KeepOwner(const struct stat& earlier, const struct stat& now, int target,
               const CallSite& site) {
  if (now.st_uid == earlier.st_uid && now.st_gid == earlier.st_gid) {
    return;
  }
  if (fchown(target, earlier.st_uid, earlier.st_gid) == 0) {
    return;
  }
  if (!IsNotHereOrNotAllowed(errno)) {
    RaiseCompletionFailure(errno, site);
  }
  // Not root: the owner stays this user, the group stays where this user belongs to it.
  if (fchown(target, static_cast<uid_t>(-1), earlier.st_gid) != 0 &&
      !IsNotHereOrNotAllowed(errno)) {
    RaiseCompletionFailure(errno, site);
  }
}

// Only when the bits differ, and a filesystem without modes keeps what it shows. A change of
// owner clears no bit here: the new file has none but the read and write bits.
void KeepMode(mode_t mode, const struct stat& now, int target, const CallSite& site) {
  if ((now.st_mode & 07777) == mode) {
    return;
  }
  if (fchmod(target, mode) != 0 && !IsNotHereOrNotAllowed(errno)) {
    RaiseCompletionFailure(errno, site);
  }
}

#if defined(__EMSCRIPTEN__)
// The page's memory filesystem keeps no extended attributes (nor has the calls).
void KeepAttributes(const EarlierFile&, int, const CallSite&) {}
#else
// The earlier file by name where it could not be opened: /proc names it through the directory.
std::string PathThroughDirectory(const EarlierFile& earlier) {
  return "/proc/self/fd/" + std::to_string(earlier.directory) + "/" + earlier.name;
}

// The names or one value, sized by a first call; the attribute may change in between.
template <typename Get>
bool ReadSized(std::vector<char>& into, Get get) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const ssize_t size = get(nullptr, 0);
    if (size <= 0) {
      into.clear();
      return size == 0;
    }
    into.resize(static_cast<std::size_t>(size));
    const ssize_t got = get(into.data(), into.size());
    if (got >= 0) {
      into.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) {
      return false;
    }
  }
  return false;
}

void KeepAttributes(const EarlierFile& earlier, int target, const CallSite& site) {
  const std::string path = earlier.descriptor < 0 ? PathThroughDirectory(earlier) : "";
  std::vector<char> names;
  const bool listed = ReadSized(names, [&](char* buffer, std::size_t size) {
    return earlier.descriptor >= 0 ? flistxattr(earlier.descriptor, buffer, size)
                                   : llistxattr(path.c_str(), buffer, size);
  });
  if (!listed) {
    return;  // none here, or none this user may read
  }
  std::vector<char> value;
  for (std::size_t at = 0; at < names.size(); at += std::string(names.data() + at).size() + 1) {
    const char* attribute = names.data() + at;
    const bool read = ReadSized(value, [&](char* buffer, std::size_t size) {
      return earlier.descriptor >= 0 ? fgetxattr(earlier.descriptor, attribute, buffer, size)
                                     : lgetxattr(path.c_str(), attribute, buffer, size);
    });
    if (read && fsetxattr(target, attribute, value.data(), value.size(), 0) != 0 &&
        !IsNotHereOrNotAllowed(errno)) {
      RaiseCompletionFailure(errno, site);
    }
  }
}

#endif

}  // namespace

void KeepMetadata(const EarlierFile& earlier, int target, const CallSite& site) {
  // The owner first, then the mode. The ACL last: it sets the group
  // bits to its mask, as the earlier file has them.
  struct stat now {};
  if (fstat(target, &now) != 0) {
    RaiseCompletionFailure(errno, site);
  }
  KeepOwner(earlier.status, now, target, site);
  KeepMode(earlier.status.st_mode & 0777, now, target, site);
  KeepAttributes(earlier, target, site);
}

bool ReplaceKeepsOwnerAndMode(const struct stat& status) {
  const uid_t user = geteuid();
  return (user == 0 || status.st_uid == user) && (status.st_mode & 07000) == 0;
}

}  // namespace zarn::platform
