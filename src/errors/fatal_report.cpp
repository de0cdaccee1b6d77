/*
 * Maps a fatal error to the program's exit status, nothing more.
 */
#include "errors/fatal_report.h"

namespace zarn {

int ReportFatalError(const ZarnError& error, Screen&, OpenFileTable&) {
  return static_cast<int>(error.number);
}

}  // namespace zarn
