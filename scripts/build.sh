#!/usr/bin/env bash
# Configures and builds one preset (default: "default").
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
# Every preset builds with Ninja, and CMake refuses to change the generator of a folder: a build
# folder made with Makefiles before is started afresh.
for cache in build*/CMakeCache.txt; do
  if [ -f "$cache" ] && grep -q '^CMAKE_GENERATOR:INTERNAL=Unix Makefiles$' "$cache"; then
    rm -rf "${cache%/CMakeCache.txt}"
  fi
done
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
