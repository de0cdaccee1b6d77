#!/usr/bin/env bash
# zarnfont export --png against the quickest programs that write the same picture as a PNG, at
# each scale: netpbm's pnmtopng and ImageMagick's convert of the same picture as a PGM, and
# Pillow's save of it. Each output is decoded and compared with zarnfont's, pixel by pixel, before
# anything is timed. Goal: zarnfont quicker than the quickest of them at every scale.
# Usage: bench/export-png.sh [RUNS]   (RUNS: timed runs of each command, default 30)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=${1:-30}

scripts/setup.sh
build=${BUILD_DIR:-$root/build}
if [ -z "${BUILD_DIR:-}" ]; then
  cmake --preset default >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target bmpzarn zarnfont >/dev/null
zarnfont=$build/zarnfont
# Debian's own programs, whatever else stands earlier on PATH.
convert=/usr/bin/convert
python=/usr/bin/python3

scratch=$root/scratch/export-png
rm -rf "$scratch"
mkdir -p "$scratch"
cp examples/icons/*.bmp "$scratch"/
cd "$scratch"
"$build"/bmpzarn </dev/null >/dev/null

# The decoded pixels of each PNG named, as 8-bit grey; fails unless all are the same.
same_pixels() {
  "$python" - "$@" <<'EOF'
import sys
from PIL import Image
pictures = [(name, Image.open(name)) for name in sys.argv[1:]]
first_name, first = pictures[0]
for name, picture in pictures[1:]:
    if picture.size != first.size or picture.convert("L").tobytes() != first.convert("L").tobytes():
        sys.exit(f"{name} does not show the pixels of {first_name}")
EOF
}

# median, min and max seconds of one hyperfine CSV row (1-based among the commands).
stats_of() { awk -F, -v row="$2" 'NR == row + 1 { printf "%.2f %.2f %.2f", $4 * 1000, $7 * 1000, $8 * 1000 }' "$1"; }

printf '%-14s %-22s %-22s %-22s %-22s %s\n' "scale" "zarnfont ms" "pnmtopng ms" "convert ms" \
  "Pillow ms" "zarnfont / quickest (medians)" >table.txt
for scale in "1" "2" "4" "8" "8 screen"; do
  options=(--scale "${scale%% *}")
  [ "$scale" != "${scale%% *}" ] && options+=(--aspect screen)
  tag=${scale// /-}
  rm -f "z$tag.png"
  "$zarnfont" export --png "z$tag.png" "${options[@]}"
  "$python" -c "from PIL import Image; Image.open('z$tag.png').save('in$tag.pgm')"
  pnmtopng "in$tag.pgm" >"p$tag.png"
  "$convert" "in$tag.pgm" "c$tag.png"
  "$python" -c "from PIL import Image; Image.open('in$tag.pgm').save('l$tag.png')"
  same_pixels "z$tag.png" "p$tag.png" "c$tag.png" "l$tag.png"

  hyperfine --output=pipe --warmup 3 --runs "$runs" --export-csv "$tag.csv" \
    --prepare "rm -f out.png" \
    -n zarnfont "$zarnfont export --png out.png ${options[*]}" \
    -n pnmtopng "pnmtopng in$tag.pgm >out.png" \
    -n convert "$convert in$tag.pgm out.png" \
    -n Pillow "$python -c \"from PIL import Image; Image.open('in$tag.pgm').save('out.png')\"" \
    >/dev/null
  read -r z_med z_min z_max <<<"$(stats_of "$tag.csv" 1)"
  line=("$(printf '%s (%s-%s)' "$z_med" "$z_min" "$z_max")")
  quickest=
  for row in 2 3 4; do
    read -r med low high <<<"$(stats_of "$tag.csv" $row)"
    line+=("$(printf '%s (%s-%s)' "$med" "$low" "$high")")
    if [ -z "$quickest" ] || awk "BEGIN { exit !($med < $quickest) }"; then
      quickest=$med
    fi
  done
  ratio=$(awk "BEGIN { printf \"%.2f\", $z_med / $quickest }")
  printf '%-14s %-22s %-22s %-22s %-22s %s\n' "$scale" "${line[@]}" "$ratio" >>table.txt
done
echo "== export --png against its peers (median, min-max of $runs runs; $(nproc) CPUs)"
cat table.txt
