// The files zarnfont writes: all of a command's files complete or none, and never in the place
// of an existing file unless the user gave --force.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace zarn::zarnfont {

struct OutputFile {
  std::string name;       // where it is written, from the current directory
  std::string shownName;  // what the user calls it
  std::span<const std::uint8_t> bytes;
};

// Makes the directory path for the files to go in (its parent must be there): true when made,
// false when the name is taken already, nullopt after a complaint naming path.
std::optional<bool> MakeOutputDirectory(const std::string& path);

// True, after a complaint that calls it shownName, when something has that name already.
bool ComplainIfTaken(const std::string& name, const std::string& shownName);

// Saves the files as one (each written and flushed before the first takes its name): as new
// files, or with force in the place of what is there. False after a complaint naming the file at
// fault, also when another program takes one of the names meanwhile.
bool WriteOutputFiles(std::span<const OutputFile> files, bool force);

}  // namespace zarn::zarnfont
