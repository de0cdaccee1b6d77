// The process's standard descriptors: 0, 1 and 2.
#pragma once

#include <functional>
#include <string_view>

#include "screen/console_port.h"

namespace zarn::platform {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. Otherwise the next file the
// program opens would take that number, and an icon opened as descriptor 1 would receive the
// text meant for standard output.
void OpenMissingStandardStreams();

// Writes every byte, retrying after a signal. Any failure (a reader that went away, a display
// that is gone) ends the write quietly: lost output never stops the conversion.
void WriteAllOrGiveUp(int descriptor, std::string_view bytes);

// One byte of the descriptor as a key press. Its end, or a closed or unreadable input, gives
// endOfInput. onInterrupted runs whenever a signal breaks the read, before it is tried again.
KeyText ReadByteAsKey(int descriptor, const std::function<void()>& onInterrupted = {});

}  // namespace zarn::platform
