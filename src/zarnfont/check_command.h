// zarnfont check: what bmpzarn would do in a directory, found by the converter's own discovery
// and judged by its own loader decisions, with nothing written or created.
#pragma once

#include <string>

namespace zarn::zarnfont {

// 0: every icon converts, no warning; 1: warnings or refusals; the error's number when the run
// would end with a fatal error.
int RunCheck(const std::string& directory);

}  // namespace zarn::zarnfont
