// The files zarnfont writes: each complete or not there at all, and never in the place of an
// existing file unless the user gave --force.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zarn::zarnfont {

// True, after a complaint that calls it shownName, when something has that name already.
bool ComplainIfTaken(const std::string& name, const std::string& shownName);

// Writes parts to name: as a new file, or with force in the place of what is there. False after
// a complaint that calls it shownName, also when another program takes the name meanwhile.
bool WriteOutputFile(const std::string& name, const std::string& shownName,
                     std::span<const std::span<const std::uint8_t>> parts, bool force);

}  // namespace zarn::zarnfont
