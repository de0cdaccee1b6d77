#!/usr/bin/env bash
# Writes the picture fuzzer's seeds into fuzz/corpus/picture_fuzzer/: small files from real
# encoders (ImageMagick, netpbm, Pillow) in every form zarnfont prepare reads, and some damaged
# ones, each after two bytes that choose the fit, the lit colour, the threshold and the cell.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$PWD/fuzz/corpus/picture_fuzzer
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
convert -size 12x9 xc:white -fill black -draw "rectangle 2,2 8,6" -fill '#80808080' \
  -draw "point 10,1" base.png
convert base.png -type Grayscale grey.png
convert base.png -type Palette palette.png
convert base.png -type TrueColorAlpha rgba.png
convert base.png -depth 16 -type TrueColor rgb16.png
convert base.png -interlace PNG interlaced.png
convert base.png -monochrome bmp1.bmp
convert base.png -colors 16 -type Palette BMP3:bmp4.bmp
convert base.png -type Palette BMP3:bmp8.bmp
convert base.png -type TrueColor BMP3:bmp24.bmp
convert base.png -type Palette -compress RLE BMP3:rle8.bmp
convert base.png -type TrueColorAlpha bmp32.bmp
convert base.png -define bmp:format=bmp2 BMP2:core.bmp
convert base.png first.gif
convert base.png -quality 80 baseline.jpg
convert base.png -interlace JPEG progressive.jpg
convert base.png -monochrome pbm:raw.pbm
pnmtopnm -plain raw.pbm >plain.pbm
convert base.png -type Grayscale pgm:raw.pgm
pnmtopnm -plain raw.pgm >plain.pgm
convert base.png -depth 16 ppm:raw16.ppm
pnmtopnm -plain raw16.ppm >plain16.ppm
/usr/bin/python3 -c "from PIL import Image; Image.open('base.png').convert('1').save('pillow1.bmp')"
head -c 60 rgba.png >cut.png
head -c 200 progressive.jpg >cut.jpg
head -c 40 first.gif >cut.gif
# Rules: fit (0 scale, 1 pad, 2 crop), lit light (4), a 2 x 1 cell grid (8), threshold.
rules=(00 01 02 04 09 0a 05 0e)
k=0
for file in *.png *.bmp *.gif *.jpg *.pbm *.pgm *.ppm; do
  rule=${rules[$((k % ${#rules[@]}))]}
  { printf "\\x$rule\\x32"; cat "$file"; } >"$out/${file%.*}-${file##*.}"
  k=$((k + 1))
done
