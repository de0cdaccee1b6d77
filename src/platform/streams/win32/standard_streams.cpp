#include "platform/streams/standard_streams.h"

#include <windows.h>

#include "platform/streams/win32/standard_handle.h"

// Descriptors 0, 1 and 2 stand for the standard input, output and error handles. Bytes go
// through WriteFile and ReadFile, past the C runtime's text mode: no CR is added or dropped.
namespace zarn::platform {

namespace {

DWORD StandardHandleId(int descriptor) {
  switch (descriptor) {
    case 0:
      return STD_INPUT_HANDLE;
    case 1:
      return STD_OUTPUT_HANDLE;
    default:
      return STD_ERROR_HANDLE;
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

void WriteAllOrGiveUp(int descriptor, std::string_view bytes) {
  const HANDLE handle = StandardHandle(descriptor);
  if (Missing(handle)) {
    return;
  }
  while (!bytes.empty()) {
    const DWORD ask = bytes.size() > 0x10000 ? 0x10000 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), ask, &written, nullptr) || written == 0) {
      return;  // a closed pipe (ERROR_NO_DATA) or a console that went away
    }
    bytes.remove_prefix(written);
  }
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
