// The process entry behind main: the command line, the host set-up, the run and its one catch.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace zarn {

inline constexpr int kExitNormal = 0;
inline constexpr int kExitBadArgument = 2;

// arguments include the program name first. Returns the exit status. account, where given,
// receives the run's account as it was written (empty when no conversion ran), for a caller
// that shows it apart from the streams (the page).
int RunProgram(std::span<const char* const> arguments, std::string_view version,
               std::string* account = nullptr);

}  // namespace zarn
