/*
 * Looks at files by path and hands host failures back as values rather than raising them. The head
 * read opens first and puts its questions to the descriptor, so type, size, identity and bytes
 * belong to one file even if the name moves meanwhile.
 */
#include "platform/files/read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/files/host_errors.h"

namespace zarn::platform {

namespace {

FileHead Refusal(HostOperation operation, int hostError) {
  FileHead head;
  head.outcome = FileHeadOutcome::Refused;
  head.error = ErrorForHostFailure(operation, hostError);
  return head;
}

}  // namespace

FileHead ReadFileHead(const std::string& path, std::size_t limitBytes) {
  // No O_CREAT: a file that is gone stays gone. O_NONBLOCK: a FIFO does not wait for a writer.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // Only ENOENT keeps the default outcome, Missing; a failure such as EACCES becomes Refused.
    if (errno == ENOENT) {
      return FileHead{};
    }
    return Refusal(HostOperation::Open, errno);
  }
  FileHead head;
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    head = Refusal(HostOperation::Open, errno);
  } else if (!S_ISREG(status.st_mode)) {
    head.outcome = FileHeadOutcome::NotRegular;
  } else {
    head.outcome = FileHeadOutcome::Read;
    head.sizeBytes = static_cast<std::uint64_t>(status.st_size);
    head.identity = FileIdentity{status.st_dev, status.st_ino};
    // With a limit of 512, a 10000-byte file gives 512 bytes here while sizeBytes stays 10000.
    head.bytes.resize(static_cast<std::size_t>(
        std::min<std::uint64_t>(head.sizeBytes, std::uint64_t{limitBytes})));
    std::size_t got = 0;
    while (got < head.bytes.size()) {
      const ssize_t n =
          pread(fd, head.bytes.data() + got, head.bytes.size() - got, static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) {
        continue;
      }
      if (n < 0) {
        // Replaces the whole head, so bytes read before the failure are dropped with it.
        head = Refusal(HostOperation::Read, errno);
        break;
      }
      if (n == 0) {  // shrunk since fstat
        // A file cut from 100 bytes to 40 reports 40 in both places; otherwise the zeros from the
        // resize would pass as content.
        head.bytes.resize(got);
        head.sizeBytes = got;
        break;
      }
      got += static_cast<std::size_t>(n);
    }
  }
  // The loop leaves by break, not return, so every outcome after a successful open closes the
  // descriptor here.
  close(fd);
  return head;
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    return std::nullopt;
  }
  return FileIdentity{status.st_dev, status.st_ino};
}

FileHead ReadListedFileHead(const std::string& relativePath, std::size_t limitBytes) {
  return ReadFileHead(relativePath, limitBytes);
}

bool NameExists(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0;
}

std::optional<ErrorNumber> ChangeCurrentDirectory(const std::string& path) {
  if (chdir(path.c_str()) != 0) {
    return ErrorForHostFailure(HostOperation::Open, errno);
  }
  return std::nullopt;
}

}  // namespace zarn::platform
