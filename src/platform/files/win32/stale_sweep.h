// The Windows form of the sweep of ended runs' temporary files: the save works with the
// directory's path, not a held descriptor. A live run holds its temporary file open, sharing
// nothing but its removal, so an open that shares nothing succeeds only for an ended run's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zarn::platform {

// directoryPrefix ends in a separator (or is empty for the current directory). Only files of
// the temporary name form no longer than largestBytes are taken.
void RemoveEndedRunsTemporariesIn(const std::wstring& directoryPrefix, std::string_view target,
                                  std::uint64_t largestBytes);

}  // namespace zarn::platform
