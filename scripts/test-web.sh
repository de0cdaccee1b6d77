#!/usr/bin/env bash
# Builds the browser page (build-web/bmpzarn.html) and the native programs it is held against
# (build/), then runs the page's tests (tests/web/*.test.mjs, side by side) with node's test
# runner: the core under node, and the page in headless Chromium and Firefox beside the native
# programs. One file alone, for example:
#   node --no-experimental-fetch --test tests/web/page.test.mjs
#   BMPZARN_PAGE_PICTURE=examples/web-page.png node --no-experimental-fetch --test tests/web/page.test.mjs
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh web
scripts/build.sh web
# The native programs the page is held against, of the default build: only these two, so that
# beside scripts/test.sh's own build of it nothing is configured or built twice; under that
# build's lock (scripts/build.sh), as two builds must not run in one folder at once.
mkdir -p scratch
(
  flock 9
  [ -f build/build.ninja ] || cmake --preset default >/dev/null
  cmake --build build --target bmpzarn zarnfont -j "${ZARN_JOBS:-$(nproc)}" >/dev/null
) 9>scratch/build-default.lock
# The emscripten modules need the fetch of node 18 and later off to load their WebAssembly.
node --no-experimental-fetch --test tests/web/*.test.mjs
