#!/usr/bin/env bash
# Builds bmpzarn and converts a scratch copy of the sample icons (never the repository's own
# folder). The font files are left in the scratch directory, which the last lines name.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh default >/dev/null
scratch=${1:-$PWD/scratch/samples}
rm -rf "$scratch"
mkdir -p "$scratch"
cp -p examples/icons/* "$scratch"/ 2>/dev/null || true
binary=$PWD/build/bmpzarn
cd "$scratch"
status=0
"$binary" || status=$?
echo
echo "bmpzarn ended with status $status; the font files are in $scratch:"
ls -l "$scratch"/*.fnt 2>/dev/null || echo "  (no font files were written)"
exit "$status"
