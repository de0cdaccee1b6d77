// Looking at files without changing anything: a read-only open that never creates, follows no
// FIFO into a wait, and reads at most a bounded head of the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "errors/error.h"

namespace zarn::platform {

enum class FileHeadOutcome : std::uint8_t {
  Read,        // bytes and sizeBytes are set
  Missing,     // no such file (or a dangling link)
  NotRegular,  // a directory, FIFO, device or socket
  Refused,     // the host refused the open or the read: error says how
};

// Which file a name leads to: the same two numbers for two names of one file (a hard link, a
// path spelt differently), whatever the names look like.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct FileHead {
  FileHeadOutcome outcome = FileHeadOutcome::Missing;
  ErrorNumber error = ErrorNumber::PathFileAccessError;
  std::vector<std::uint8_t> bytes;  // the first min(size, limit) bytes
  std::uint64_t sizeBytes = 0;
  FileIdentity identity;  // of the file read, when Read
};

FileHead ReadFileHead(const std::string& path, std::size_t limitBytes);

// The identity of the file that path leads to (through links), if it leads to one.
std::optional<FileIdentity> IdentityOf(const std::string& path);

// As ReadFileHead, for a path in the form the converter's open takes (see OpenHostFileForReading):
// what that open would find. Differs only on Windows, where a user's path is read as Windows
// reads one and a listed name is taken whole.
FileHead ReadListedFileHead(const std::string& relativePath, std::size_t limitBytes);

// True when something (of any kind, a dangling link too) has that name.
bool NameExists(const std::string& path);

// Makes path the current directory; the error the host's refusal maps to, if it refuses.
std::optional<ErrorNumber> ChangeCurrentDirectory(const std::string& path);

}  // namespace zarn::platform
