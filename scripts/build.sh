#!/usr/bin/env bash
# Configures and builds one preset (default: "default"). ZARN_JOBS caps the parallel jobs
# (default: one a core).
#   scripts/build.sh web   the browser page, build-web/bmpzarn.html (Debian's emscripten, and
#                          the page's npm packages: npm ci)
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
if [ "$preset" = web ]; then
  # emscripten's tools load Debian's JavaScript packages, which only Debian's own node finds by
  # itself.
  if [ -z "${NODE_PATH:-}" ] && ! node -e 'require.resolve("acorn")' 2>/dev/null &&
    [ -d /usr/share/nodejs/acorn ]; then
    export NODE_PATH=/usr/share/nodejs
  fi
  if [ ! -f node_modules/fflate/umd/index.js ]; then
    echo "build.sh: the page's npm packages are missing; run npm ci first" >&2
    exit 1
  fi
fi
# scripts/test.sh runs steps beside each other, and two of them may build the same preset (the
# page's test and the install check both build the page): one waits for the other, as two
# builds must not run in one folder at once.
mkdir -p scratch
exec 9>"scratch/build-$preset.lock"
flock 9
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "${ZARN_JOBS:-$(nproc)}"
