/*
 * Hands the command line to RunProgram and returns its exit status.
 */
#include <span>

#include "app/program.h"

int main(int argc, char** argv) {
  return zarn::RunProgram(std::span<const char* const>(argv, static_cast<std::size_t>(argc)),
                          BMPZARN_VERSION);
}
