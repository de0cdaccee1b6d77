// The one end of a failed run: the report line, every file closed, the prompt at the console,
// the display handed back.
#pragma once

#include "errors/error.h"
#include "fileio/byte_file.h"
#include "screen/screen.h"

namespace zarn {

// Returns the exit status the process must end with: the error's number.
int ReportFatalError(const ZarnError& error, Screen& screen, OpenFileTable& files);

}  // namespace zarn
