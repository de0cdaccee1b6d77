#!/usr/bin/env bash
# Builds and runs every test: the normal build, the same suite under ASan and UBSan, and built
# with clang.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
echo "== formatting"
scripts/format.sh --check
for preset in default sanitize clang; do
  echo "== $preset build"
  scripts/build.sh "$preset"
  ctest --preset "$preset" -j "$(nproc)"
done
if [ -x fuzz/replay.sh ]; then
  echo "== fuzz corpora"
  fuzz/replay.sh
fi
