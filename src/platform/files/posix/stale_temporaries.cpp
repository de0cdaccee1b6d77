#include "platform/files/posix/stale_sweep.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <new>
#include <string_view>
#include <vector>

#include "platform/files/posix/same_file.h"
#include "platform/files/temporary_name_noise.h"

namespace zarn::platform {
namespace {

constexpr std::size_t kListingBytes = 16 * 1024;

#if defined(__EMSCRIPTEN__)
// The page's C library has getdents64 only as a name for getdents, over its own entry type.
using ListedEntry = dirent;
ssize_t ReadEntries(int listing, char* buffer, std::size_t size) {
  return getdents(listing, reinterpret_cast<dirent*>(buffer), size);
}
// And getrandom is declared there but missing when linked; getentropy gives the same noise.
bool FillWithNoise(unsigned char* noise, std::size_t size) {
  return getentropy(noise, size) == 0;
}
#else
using ListedEntry = dirent64;
ssize_t ReadEntries(int listing, char* buffer, std::size_t size) {
  return getdents64(listing, buffer, size);
}
bool FillWithNoise(unsigned char* noise, std::size_t size) {
  return getrandom(noise, size, GRND_NONBLOCK) == static_cast<ssize_t>(size);
}
#endif

void RemoveIfEnded(int directory, const char* name, std::uint64_t largestBytes) {
  struct stat named {};
  // Only this user's regular files no longer than the save's: a FIFO, a device, another user's
  // file or a larger one of that name is nobody's save.
  if (fstatat(directory, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
      named.st_uid != geteuid() || static_cast<std::uint64_t>(named.st_size) > largestBytes) {
    return;
  }
  const int descriptor =
      openat(directory, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    return;
  }
  struct stat opened {};
  struct stat now {};
  // The name is checked again under the lock: the file opened may have been renamed into place
  // by its run meanwhile, and another file may hold the name now.
  if (flock(descriptor, LOCK_EX | LOCK_NB) == 0 && fstat(descriptor, &opened) == 0 &&
      fstatat(directory, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(opened, now)) {
    unlinkat(directory, name, 0);
  }
  close(descriptor);
}

}  // namespace

std::string TemporaryNameFor(std::string_view target) {
  unsigned char noise[kTemporarySuffixLength] = {};
  if (!FillWithNoise(noise, sizeof noise)) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    unsigned long mixed = static_cast<unsigned long>(now.tv_nsec) ^
                          (static_cast<unsigned long>(getpid()) << 20) ^
                          static_cast<unsigned long>(now.tv_sec);
    for (unsigned char& byte : noise) {
      byte = static_cast<unsigned char>(mixed);
      mixed = mixed * 6364136223846793005ul + 1442695040888963407ul;
    }
  }
  return TemporaryNameFromNoise(target, noise);
}

std::vector<std::string> ListNamesForSweep(int directory) {
  std::vector<std::string> names;
  const int listing = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) {
    return names;
  }
  // The entries straight from the kernel: a directory stream would cost three more calls.
  try {
    std::vector<char> buffer(kListingBytes);
    ssize_t got;
    while ((got = ReadEntries(listing, buffer.data(), buffer.size())) > 0) {
      for (ssize_t at = 0; at < got;) {
        const auto* entry = reinterpret_cast<const ListedEntry*>(buffer.data() + at);
        if (std::string_view(entry->d_name).starts_with(kTemporaryPrefix)) {
          names.emplace_back(entry->d_name);  // only what may be a save's
        }
        at += entry->d_reclen;
      }
    }
  } catch (const std::bad_alloc&) {
  }
  close(listing);
  return names;
}

void RemoveEndedRunsTemporaries(int directory, std::span<const std::string_view> names,
                                std::string_view target, std::uint64_t largestBytes) {
  for (const std::string_view name : names) {
    if (IsTemporaryNameFor(name, target)) {
      RemoveIfEnded(directory, std::string(name).c_str(), largestBytes);
    }
  }
}

}  // namespace zarn::platform
