#include "platform/streams/standard_streams.h"

#include <windows.h>

#include "platform/files/host_errors.h"
#include "platform/streams/win32/standard_handle.h"

// Descriptors 0, 1 and 2 stand for the standard input, output and error handles. Bytes go
// through WriteFile and ReadFile, past the C runtime's text mode: no CR is added or dropped.
namespace zarn::platform {

namespace {

DWORD StandardHandleId(int descriptor) {
  switch (descriptor) {
    case 0: return STD_INPUT_HANDLE;
    case 1: return STD_OUTPUT_HANDLE;
    default: return STD_ERROR_HANDLE;
  }
}

}  // namespace

HANDLE StandardHandle(int descriptor) {
  return GetStdHandle(StandardHandleId(descriptor));
}

namespace {

bool Missing(HANDLE handle) {
  return handle == nullptr || handle == INVALID_HANDLE_VALUE;
}

}  // namespace

// A program started without a standard handle (detached, or from a GUI that gave it none)
// gets NUL there, so its writes and reads behave as they do into and from /dev/null.
void OpenMissingStandardStreams() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (!Missing(StandardHandle(descriptor))) {
      continue;
    }
    const HANDLE device =
        CreateFileW(L"NUL", descriptor == 0 ? GENERIC_READ : GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (device != INVALID_HANDLE_VALUE) {
      SetStdHandle(StandardHandleId(descriptor), device);
    }
  }
}

// A handle that is missing writes nowhere, as NUL would.
WriteResult WriteAll(int descriptor, std::string_view bytes) {
  const HANDLE handle = StandardHandle(descriptor);
  if (Missing(handle)) {
    return {};
  }
  while (!bytes.empty()) {
    const DWORD ask = bytes.size() > 0x10000 ? 0x10000 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    const bool wrote = WriteFile(handle, bytes.data(), ask, &written, nullptr) != 0;
    if (!wrote || written == 0) {
      // No byte taken and no reason given: nothing more will fit.
      const DWORD code = wrote ? ERROR_DISK_FULL : GetLastError();
      if (code == ERROR_NO_DATA || code == ERROR_BROKEN_PIPE) {
        return WriteResult{WriteOutcome::ReaderGone};
      }
      return WriteResult{WriteOutcome::Refused,
                         ErrorForHostFailure(HostOperation::Write, static_cast<int>(code))};
    }
    bytes.remove_prefix(written);
  }
  return {};
}

// WriteFile has given every failure already: nothing is held back until the handle closes.
WriteResult FinishWriting(int) {
  return {};
}

// A closed pipe (ERROR_BROKEN_PIPE) and a file's end both read as the end of input.
KeyText ReadByteAsKey(int descriptor, const std::function<void()>&) {
  KeyText key;
  const HANDLE handle = StandardHandle(descriptor);
  DWORD got = 0;
  if (!Missing(handle) && ReadFile(handle, key.bytes.data(), 1, &got, nullptr) && got == 1) {
    key.length = 1;
    return key;
  }
  key.endOfInput = true;
  return key;
}

}  // namespace zarn::platform
