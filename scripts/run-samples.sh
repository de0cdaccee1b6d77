#!/usr/bin/env bash
# Builds the programs (no tests, no benchmarks) and converts a scratch copy of the sample icons
# (never the repository's own folder). The font files are left in the scratch directory, which
# the last lines name.
set -euo pipefail
cd "$(dirname "$0")/.."
scratch=${1:-$PWD/scratch/samples}

echo "== 1/4 checking the Debian packages the programs need"
scripts/setup.sh programs
echo "== 2/4 configuring the programs build in build-programs/"
cmake --preset programs --log-level=WARNING >/dev/null
echo "== 3/4 building"
cmake --build --preset programs -j "$(nproc)"
echo "== 4/4 converting a copy of examples/icons in $scratch"
rm -rf "$scratch"
mkdir -p "$scratch"
cp -p examples/icons/* "$scratch"/ 2>/dev/null || true
binary=$PWD/build-programs/bmpzarn
cd "$scratch"
status=0
"$binary" || status=$?
echo
echo "bmpzarn ended with status $status; the font files are in $scratch:"
ls -l "$scratch"/*.fnt 2>/dev/null || echo "  (no font files were written)"
echo "The program is $binary (README.md, \"Installing\", puts it on the PATH)."
exit "$status"
