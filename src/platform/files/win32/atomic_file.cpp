#include "platform/files/atomic_file.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/host_errors.h"
#include "platform/files/pending_file.h"
#include "platform/files/stale_temporaries.h"
#include "platform/files/win32/pending_lock.h"
#include "platform/files/win32/stale_sweep.h"
#include "platform/files/win32/wide_names.h"

namespace zarn::platform {
namespace {

[[noreturn]] void RaiseHostFailure(HostOperation operation, DWORD hostError, const CallSite& site) {
  Raise(ErrorForHostFailure(operation, static_cast<int>(hostError)), site);
}

// Another run's save may hold the name for a moment (its check, or its rename under way), as may
// an indexer or a virus scanner: a refusal that may be such a hold is tried again, for up to
// about a second. step returns false with the failure in GetLastError.
template <typename Step>
bool TryWhileHeld(Step step) {
  constexpr int kTries = 50;
  constexpr DWORD kPauseMs = 20;
  for (int attempt = 1;; ++attempt) {
    if (step()) {
      return true;
    }
    const DWORD hostError = GetLastError();
    if ((hostError != ERROR_ACCESS_DENIED && hostError != ERROR_SHARING_VIOLATION) ||
        attempt == kTries) {
      SetLastError(hostError);
      return false;
    }
    Sleep(kPauseMs);
  }
}

std::size_t TotalBytes(std::span<const std::span<const std::uint8_t>> parts) {
  std::size_t total = 0;
  for (const std::span<const std::uint8_t> part : parts) {
    total += part.size();
  }
  return total;
}

struct ReplacementPaths {
  std::wstring target;     // "\\?\" and absolute, so the control handler finds the temporary too
  std::wstring directory;  // "<directory>\"
  std::string baseName;
};

ReplacementPaths PathsFor(std::string_view name, const CallSite& site) {
  const std::wstring wideName = WideFromUtf8(name);
  if (wideName.empty()) {
    Raise(name.empty() ? ErrorNumber::PathFileAccessError : ErrorNumber::BadFileName, site);
  }
  ReplacementPaths paths;
  paths.target = FullPathOfUserPath(name);
  if (paths.target.empty()) {
    RaiseHostFailure(HostOperation::Open, ERROR_INVALID_NAME, site);
  }
  const std::size_t slash = paths.target.find_last_of(L'\\');
  const std::wstring baseName =
      slash == std::wstring::npos ? paths.target : paths.target.substr(slash + 1);
  if (baseName.empty()) {  // "dir\": names no file
    Raise(ErrorNumber::PathFileAccessError, site);
  }
  paths.directory = paths.target.substr(0, slash + 1);
  paths.baseName = Utf8FromWide(baseName);
  return paths;
}

// What may not be replaced: anything but a plain file (a directory, a link, a device), a
// read-only file, and one the user may not write.
std::optional<ErrorNumber> ReplaceTargetRefusal(const std::wstring& target) {
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  if (!TryWhileHeld([&] {
        attributes = GetFileAttributesW(target.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES;
      })) {
    const DWORD hostError = GetLastError();
    // A missing directory shows when the temporary file is created.
    if (hostError == ERROR_FILE_NOT_FOUND || hostError == ERROR_PATH_NOT_FOUND) {
      return std::nullopt;
    }
    return ErrorForHostFailure(HostOperation::Open, static_cast<int>(hostError));
  }
  constexpr DWORD kNotPlain =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
  if ((attributes & (kNotPlain | FILE_ATTRIBUTE_READONLY)) != 0) {
    return ErrorNumber::PathFileAccessError;
  }
  // The file's security may deny the write that the rename alone would not need.
  HANDLE probe = INVALID_HANDLE_VALUE;
  if (!TryWhileHeld([&] {
        probe = CreateFileW(target.c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        return probe != INVALID_HANDLE_VALUE;
      })) {
    return ErrorForHostFailure(HostOperation::Open, static_cast<int>(GetLastError()));
  }
  CloseHandle(probe);
  return std::nullopt;
}

// Refuses a name that holds anything.
void CheckFreeName(const std::wstring& target, const CallSite& site) {
  if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
    RaiseHostFailure(HostOperation::Create, ERROR_FILE_EXISTS, site);
  }
  const DWORD hostError = GetLastError();
  if (hostError != ERROR_FILE_NOT_FOUND && hostError != ERROR_PATH_NOT_FOUND) {
    RaiseHostFailure(HostOperation::Open, hostError, site);
  }
}

// The temporary file while it is written. Unless renamed, leaving the scope (an error on its way
// to the report) closes and removes it.
class PendingTemporary {
 public:
  PendingTemporary() = default;
  PendingTemporary(const PendingTemporary&) = delete;
  PendingTemporary& operator=(const PendingTemporary&) = delete;
  ~PendingTemporary() {
    if (handle_ != INVALID_HANDLE_VALUE) {
      CloseHandle(handle_);
    }
    if (linked_) {
      const PendingFileLock lock;
      DeleteFileW(path_.c_str());
      ForgetPendingFile(record_);
    }
  }

  // FILE_SHARE_DELETE lets the control handler remove the file while it is still open here, and
  // the rename move it; sharing nothing else keeps another run's sweep from taking it.
  void Create(const ReplacementPaths& paths, const CallSite& site) {
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
      std::wstring path = paths.directory + WideFromUtf8(TemporaryNameFor(paths.baseName));
      const PendingFileLock lock;
      const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle != INVALID_HANDLE_VALUE) {
        handle_ = handle;
        path_ = std::move(path);
        linked_ = true;
        record_ = RegisterPendingPath(path_);  // a batch never holds more than the records
        return;
      }
      const DWORD hostError = GetLastError();
      if (hostError != ERROR_FILE_EXISTS && hostError != ERROR_ALREADY_EXISTS) {
        RaiseHostFailure(HostOperation::Create, hostError, site);
      }
    }
    RaiseHostFailure(HostOperation::Create, ERROR_FILE_EXISTS, site);
  }

  // One write request; fewer bytes than asked is a full disk and is not retried.
  void Write(std::span<const std::uint8_t> part, const CallSite& site) {
    if (part.empty()) {
      return;
    }
    DWORD written = 0;
    if (!WriteFile(handle_, part.data(), static_cast<DWORD>(part.size()), &written, nullptr)) {
      RaiseHostFailure(HostOperation::Write, GetLastError(), site);
    }
    if (written != part.size()) {
      Raise(ErrorNumber::DiskFull, site);
    }
  }

  // A flush the disk cannot complete is a failed write.
  void Flush(const CallSite& site) {
    if (!FlushFileBuffers(handle_)) {
      RaiseHostFailure(HostOperation::Write, GetLastError(), site);
    }
  }

  // One step: whoever opens the name sees the earlier file or the new one. The file stays open
  // through the rename, so no sweep finds it unheld under its temporary name.
  // Without replaceExisting the move fails where the name is taken.
  void RenameOver(const std::wstring& target, bool replaceExisting, const CallSite& site) {
    const DWORD flags =
        MOVEFILE_WRITE_THROUGH | (replaceExisting ? MOVEFILE_REPLACE_EXISTING : DWORD{0});
    // The lock is taken for each try, so that a control event need not wait out the pauses.
    if (!TryWhileHeld([&] {
          const PendingFileLock lock;
          if (!MoveFileExW(path_.c_str(), target.c_str(), flags)) {
            return false;
          }
          linked_ = false;
          ForgetPendingFile(record_);
          return true;
        })) {
      RaiseHostFailure(HostOperation::Create, GetLastError(), site);
    }
  }

  // After the rename: the file is the target's now, and a failed close is still reported.
  void Close(const CallSite& site) {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    if (!CloseHandle(handle)) {
      RaiseHostFailure(HostOperation::Close, GetLastError(), site);
    }
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  std::wstring path_;
  bool linked_ = false;
  int record_ = -1;
};

// Every target is looked at before anything is written, so that a refused second file leaves
// the first as it was.
void CheckTargets(std::span<const ReplacementPaths> paths, bool keepExisting,
                  const CallSite& site) {
  for (const ReplacementPaths& target : paths) {
    if (keepExisting) {
      CheckFreeName(target.target, site);
    } else if (const std::optional<ErrorNumber> refusal = ReplaceTargetRefusal(target.target)) {
      Raise(*refusal, site);
    }
  }
}

// One batch: every temporary file written and flushed before the first rename, so that a
// failure before it leaves every earlier file; then the renames in the order given.
void SaveBatch(std::span<const FileToSave> files, bool keepExisting,
               std::vector<std::string_view>* replaced, const CallSite& site) {
  std::vector<ReplacementPaths> paths;
  for (const FileToSave& file : files) {
    paths.push_back(PathsFor(file.name, site));
  }
  CheckTargets(paths, keepExisting, site);
  std::vector<std::unique_ptr<PendingTemporary>> temporaries;
  for (std::size_t i = 0; i < files.size(); ++i) {
    RemoveEndedRunsTemporariesIn(paths[i].directory, paths[i].baseName, TotalBytes(files[i].parts));
    auto temporary = std::make_unique<PendingTemporary>();
    temporary->Create(paths[i], site);
    for (const std::span<const std::uint8_t> part : files[i].parts) {
      temporary->Write(part, site);
    }
    temporaries.push_back(std::move(temporary));
  }
  for (const auto& temporary : temporaries) {
    temporary->Flush(site);
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    temporaries[i]->RenameOver(paths[i].target, !keepExisting, site);
    // Named once the move is done, before the close that may still fail.
    if (replaced != nullptr) {
      replaced->push_back(files[i].name);
    }
    temporaries[i]->Close(site);
  }
}

void SaveAll(std::span<const FileToSave> files, bool keepExisting,
             std::vector<std::string_view>* replaced, const CallSite& site) {
  // Within what the control handler can record at once.
  for (std::size_t from = 0; from < files.size(); from += kPendingFiles) {
    SaveBatch(files.subspan(from, std::min(kPendingFiles, files.size() - from)), keepExisting,
              replaced, site);
  }
}

}  // namespace

std::optional<ErrorNumber> ReplaceRefusal(std::string_view name) {
  const std::wstring wideName = WideFromUtf8(name);
  if (wideName.empty()) {
    return name.empty() ? ErrorNumber::PathFileAccessError : ErrorNumber::BadFileName;
  }
  return ReplaceTargetRefusal(wideName);
}

void ReplaceFilesAtomically(std::span<const FileToSave> files,
                            const std::vector<std::string_view>* /*listedNames*/,
                            std::vector<std::string_view>* replaced, const CallSite& site) {
  SaveAll(files, false, replaced, site);
}

void ReplaceFileAtomically(std::string_view name,
                           std::span<const std::span<const std::uint8_t>> parts,
                           const CallSite& site) {
  const FileToSave file{name, parts};
  SaveAll({&file, 1}, false, nullptr, site);
}

void WriteNewFilesAtomically(std::span<const FileToSave> files, const CallSite& site) {
  SaveAll(files, true, nullptr, site);
}

void WriteNewFileAtomically(std::string_view name,
                            std::span<const std::span<const std::uint8_t>> parts,
                            const CallSite& site) {
  const FileToSave file{name, parts};
  SaveAll({&file, 1}, true, nullptr, site);
}

}  // namespace zarn::platform
