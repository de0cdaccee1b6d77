#!/usr/bin/env bash
# Builds and runs every test: the normal build (GCC), the same suite built with clang under ASan
# and UBSan, the install and the Debian package of the normal build, each tried for real, then
# the Windows build under Wine against the normal one.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh tests
echo "== formatting"
scripts/format.sh --check
# The tests wait on the programs they start more than they compute: twice as many as there are
# cores run at once.
for preset in default sanitize; do
  echo "== $preset build"
  scripts/build.sh "$preset"
  ctest --preset "$preset" -j "$(($(nproc) * 2))"
done
echo "== install and package"
scripts/check-install.sh build
if [ -x fuzz/replay.sh ]; then
  echo "== fuzz corpora"
  fuzz/replay.sh sanitize  # the targets the sanitizer build has built
fi
echo "== windows programs under wine"
scripts/test-windows.sh
