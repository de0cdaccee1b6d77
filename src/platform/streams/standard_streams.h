// The process's standard descriptors: 0, 1 and 2.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "errors/error.h"
#include "screen/console_port.h"

namespace zarn::platform {

constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;

// Opens /dev/null (NUL on Windows) on each of descriptors 0, 1 and 2 that is closed. Otherwise the
// next file the program opens would take that number, and an icon opened as descriptor 1 would
// receive the text meant for standard output.
void OpenMissingStandardStreams();

enum class WriteOutcome : std::uint8_t {
  Written,     // every byte
  ReaderGone,  // the pipe's reader closed its end
  Refused,     // the host refused a write: error says how ("Disk full" for a size limit too)
};

struct WriteResult {
  WriteOutcome outcome = WriteOutcome::Written;
  ErrorNumber error = ErrorNumber::PathFileAccessError;
};

// Writes every byte, retrying after a signal, and stops at the first failure.
WriteResult WriteAll(int descriptor, std::string_view bytes);

// As WriteAll, but any failure (a reader that went away, a display that is gone) ends the write
// quietly: lost output never stops the conversion.
void WriteAllOrGiveUp(int descriptor, std::string_view bytes);

// The last word on what was written to the descriptor: a filesystem that reports a failed
// write only when the file is closed (a network one) reports it here. The descriptor stays open.
WriteResult FinishWriting(int descriptor);

// One byte of the descriptor as a key press. Its end, or a closed or unreadable input, gives
// endOfInput. onInterrupted runs whenever a signal breaks the read, before it is tried again.
KeyText ReadByteAsKey(int descriptor, const std::function<void()>& onInterrupted = {});

}  // namespace zarn::platform
