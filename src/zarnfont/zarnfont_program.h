// The entry of zarnfont behind main: the command line, the host set-up, the command and its one
// catch.
#pragma once

#include <span>
#include <string_view>

namespace zarn::zarnfont {

// arguments include the program name first. Returns the exit status.
int RunZarnfont(std::span<const char* const> arguments, std::string_view version);

}  // namespace zarn::zarnfont
