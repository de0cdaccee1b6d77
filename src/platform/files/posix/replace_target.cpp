#include "platform/files/posix/replace_target.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/files/atomic_file.h"
#include "platform/files/host_errors.h"
#include "platform/files/host_paths.h"

namespace zarn::platform {
namespace {

// Making the temporary file beside the target needs write and search access to the directory.
// A directory that is gone shows when the temporary file is created.
std::optional<ErrorNumber> DirectoryRefusal(int directory) {
  if (faccessat(directory, ".", W_OK | X_OK, AT_EACCESS) != 0 && errno != ENOENT) {
    return ErrorForHostFailure(HostOperation::Create, errno);
  }
  return std::nullopt;
}

// Whether the name (or with an empty name, the directory itself) is append-only or immutable:
// then no file takes its place, for root as well.
bool AppendOnlyOrImmutable(int directory, const char* name) {
#if defined(__EMSCRIPTEN__)
  // The page's memory filesystem has neither attribute (nor statx to ask with).
  (void)directory;
  (void)name;
  return false;
#else
  struct statx status {};
  constexpr std::uint64_t kKept = STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE;
  const int flags = AT_SYMLINK_NOFOLLOW | (*name == '\0' ? AT_EMPTY_PATH : 0);
  return statx(directory, name, flags, 0, &status) == 0 &&
         (status.stx_attributes & status.stx_attributes_mask & kKept) != 0;
#endif
}

// A rename over the file that would fail, after the other file of the pair had already been
// replaced: in a directory with the sticky bit (/tmp, shared folders) only the file's owner, the
// directory's owner or root may do it, and nobody over an append-only or immutable file or in
// an append-only directory.
bool RenameOverForbidden(int directory, const std::string& name, const struct stat& file) {
  struct stat status {};
  const uid_t user = geteuid();
  const bool sticky = fstat(directory, &status) == 0 && (status.st_mode & S_ISVTX) != 0 &&
                      user != 0 && file.st_uid != user && status.st_uid != user;
  return sticky || AppendOnlyOrImmutable(directory, name.c_str()) ||
         AppendOnlyOrImmutable(directory, "");
}

}  // namespace

SplitName SplitDirectoryAndBase(std::string_view name) {
  return {ParentDirectoryOf(name), std::string(NamePartOf(name))};
}

TargetLook LookAtTarget(int directory, const std::string& name, bool keepExisting) {
  TargetLook look;
  struct stat status {};
  if (fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) {
      look.refusal = ErrorForHostFailure(HostOperation::Open, errno);
      return look;
    }
    look.refusal = DirectoryRefusal(directory);
    return look;
  }
  if (keepExisting) {
    look.refusal = ErrorForHostFailure(HostOperation::Create, EEXIST);
    return look;
  }
  // A link is not silently turned into a regular file, and nothing but a regular file is
  // replaced. A file without any write bit is read-only, whoever runs the program.
  if (!S_ISREG(status.st_mode) || (status.st_mode & 0222) == 0) {
    look.refusal = ErrorNumber::PathFileAccessError;
    return look;
  }
  // The access a write in place would need, asked without opening the file.
  if (faccessat(directory, name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) {
      look.refusal = ErrorForHostFailure(HostOperation::Open, errno);
      return look;
    }
    // Gone since the look above (another run's rename, a removal): saved as a new file.
    look.refusal = DirectoryRefusal(directory);
    return look;
  }
  if (RenameOverForbidden(directory, name, status)) {
    look.refusal = ErrorForHostFailure(HostOperation::Create, EPERM);  // as the rename fails
    return look;
  }
  look.earlier = status;
  look.refusal = DirectoryRefusal(directory);
  return look;
}

std::optional<ErrorNumber> ReplaceRefusal(std::string_view name) {
  const SplitName split = SplitDirectoryAndBase(name);
  if (split.base.empty()) {
    return ErrorNumber::PathFileAccessError;
  }
  const int directory = open(split.directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) {
    return ErrorForHostFailure(HostOperation::Create, errno);
  }
  const std::optional<ErrorNumber> refusal = LookAtTarget(directory, split.base, false).refusal;
  close(directory);
  return refusal;
}

}  // namespace zarn::platform
