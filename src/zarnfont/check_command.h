// zarnfont check: what bmpzarn would do in a directory, found by the converter's own discovery
// and judged by its own loader decisions, with nothing written or created.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "conversion/icon_discovery.h"
#include "errors/error.h"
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
std::vector<IconReport> JudgeIcons(const IconNameList& names, std::int16_t count,
                                   const DosDirectory& directory);

// 0: every icon converts, no warning; 1: warnings or refusals; the error's number when the run
// would end with a fatal error.
int RunCheck(const std::string& directory);

}  // namespace zarn::zarnfont
