#!/usr/bin/env bash
# Converts a scratch copy of the sample icons and draws both font files with zarnfont export:
# the picture the README shows (examples/sample-fonts.png). Rerun it after changing the
# samples, the glyphs or the export, and commit its output.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh default >/dev/null
root=$PWD
scratch=$root/scratch/readme-picture
rm -rf "$scratch"
mkdir -p "$scratch"
cp -p examples/icons/* "$scratch"/
cd "$scratch"
"$root"/build/bmpzarn </dev/null >/dev/null 2>&1
"$root"/build/zarnfont export --force --png "$root"/examples/sample-fonts.png --scale 2
echo "wrote examples/sample-fonts.png"
