// zarnfont check: what bmpzarn would do in a directory, found by the converter's own discovery
// and judged by its own loader decisions, with nothing written or created.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "conversion/icon_discovery.h"
#include "errors/error.h"
#include "zarnfont/command_line.h"
#include "zarnfont/landed_icon.h"

namespace zarn::zarnfont {

struct IconReport {
  std::string dosName;
  std::string hostName;
  std::string verdict;  // "converted", "refused: <the converter's line>", "fatal: ...", ...
  std::vector<std::string> warnings;
  std::optional<ErrorNumber> fatal;
  bool refused = false;
  std::optional<SlotPixels> pixels;  // what lands in its slot, for a converted icon the run reaches
};

// The sorted names as bmpzarn's run meets them, in slot order, each file's head read
// read-only; after the first fatal error the rest are "not reached", with their warnings.
// checkedDirectory: the current directory as the user named it, for the advice's paths.
std::vector<IconReport> JudgeIcons(const IconNameList& names, std::int16_t count,
                                   const DosDirectory& directory,
                                   const std::string& checkedDirectory = ".");

// 0: every icon converts, no warning; 1: warnings or refusals; the error's number when the run
// would end with a fatal error.
int RunCheck(const std::string& directory);
inline constexpr char kCheckStatuses[] =
    "Exit status: 0 when every icon converts with no warning, 1 when there are warnings or\n"
    "refusals, the error's number (for example 5, Illegal function call, for a thirteenth\n"
    "icon) when bmpzarn's run would end with a fatal error, 2 for a bad command or option.";

extern const Command kCheckCommand;

}  // namespace zarn::zarnfont
