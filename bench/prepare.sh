#!/usr/bin/env bash
# zarnfont prepare against ImageMagick's `convert IN -resize 64x72 -monochrome BMP3:OUT` on the
# same files: twelve 64 x 72 PNGs and twelve 1024 x 1152 JPEGs, prepare in one run over all
# twenty-four, convert once a file, as a user would run each. Goal: at most a tenth of
# convert's time. Usage: bench/prepare.sh (BUILD_DIR as for bench/run.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh tests
build=${BUILD_DIR:-build}
if [ -z "${BUILD_DIR:-}" ]; then
  cmake --preset default >/dev/null
  cmake --build --preset default -j6 --target zarnfont >/dev/null
fi
scratch=$PWD/scratch/bench-prepare
rm -rf "$scratch"
mkdir -p "$scratch/in" "$scratch/ours" "$scratch/convert"
# The inputs: the sample icons (each drawn at 64 x 72) under twelve names, and each again at
# sixteen times the size over a colour gradient, as a colour JPEG.
samples=(examples/icons/{checkers,circle,cross,diamond,smile,square,stripes,triangle}.bmp)
for k in $(seq 1 12); do
  sample=${samples[$(((k - 1) % ${#samples[@]}))]}
  name=$(printf 'icon%02d' "$k")
  convert "$sample" "$scratch/in/$name.png"
  convert "$sample" -filter box -resize 1600% \( -size 1024x1152 gradient:'#203040-#f0e0a0' \) \
    -compose difference -composite -type TrueColor -quality 90 "$scratch/in/$name-big.jpg"
done
cd "$scratch/in"
files=(*.png *.jpg)
# The samples are drawn light on dark.
ours="$OLDPWD/$build/zarnfont prepare --force --lit light --into ../ours ${files[*]}"
theirs="sh -c 'for f in ${files[*]}; do convert \$f -resize 64x72 -monochrome BMP3:../convert/\${f%.*}.bmp; done'"
hyperfine -N --output=pipe --warmup 2 --min-runs 10 --export-csv ../prepare.csv "$ours" "$theirs"
mean() { sed -n "$(($1 + 1))p" ../prepare.csv | cut -d, -f2; }
ratio=$(awk -v a="$(mean 1)" -v b="$(mean 2)" 'BEGIN { printf "%.3f", a / b }')
echo "zarnfont prepare: $(mean 1) s, convert: $(mean 2) s, ratio $ratio (goal: at most 0.1)"
