// The one end of a failed run: the report line, every file closed, the prompt at the console,
// the display handed back.
#pragma once

#include <string_view>

#include "errors/error.h"
#include "fileio/byte_file.h"
#include "screen/screen.h"

namespace zarn {

inline constexpr std::string_view kFatalPrompt = "Hit any key to return to system";

// Returns the exit status the process must end with: the error's number.
int ReportFatalError(const ZarnError& error, Screen& screen, OpenFileTable& files);

}  // namespace zarn
