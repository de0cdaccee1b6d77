// The process entry behind main: the command line, the host set-up, the run and its one catch.
#pragma once

#include <span>
#include <string_view>

namespace zarn {

inline constexpr int kExitNormal = 0;
inline constexpr int kExitBadArgument = 2;

// arguments include the program name first. Returns the exit status.
int RunProgram(std::span<const char* const> arguments, std::string_view version);

}  // namespace zarn
