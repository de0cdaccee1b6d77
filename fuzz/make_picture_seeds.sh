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
# BMPs no encoder above writes: 16 to 32 bits under 16, 52, 60 and 64-byte info headers (bit
# fields in the header or after it), and a BMP holding a PNG or a JPEG.
/usr/bin/python3 - <<'PY'
import struct
from PIL import Image

picture = Image.open("base.png").convert("RGBA")
w, h = picture.size

def bmp(name, header, bits, compression, masks, rows, top_down=False):
    info = struct.pack("<iiHHI", w, -h if top_down else h, 1, bits, compression)
    if header == 16:
        info = info[:12]
    info = info.ljust(header - 4, b"\0")
    after = b""
    packed = b"".join(struct.pack("<I", m) for m in masks)
    if header >= 52 and header != 64:
        info = info[:36] + packed + info[36 + len(packed):]
    else:
        after = packed
    offset = 14 + header + len(after)
    head = b"BM" + struct.pack("<IHHII", offset + len(rows), 0, 0, offset, header)
    open(name, "wb").write(head + info + after + rows)

def rows(bits, pixel, top_down=False):
    out = b""
    for y in range(h) if top_down else reversed(range(h)):
        line = b"".join(pixel(*picture.getpixel((x, y))) for x in range(w))
        out += line.ljust((len(line) + 3) // 4 * 4, b"\0")
    return out

rgb555 = lambda r, g, b, a: struct.pack("<H", (r >> 3) << 10 | (g >> 3) << 5 | b >> 3)
rgb565 = lambda r, g, b, a: struct.pack("<H", (r >> 3) << 11 | (g >> 2) << 5 | b >> 3)
bgr = lambda r, g, b, a: bytes((b, g, r))
bgra = lambda r, g, b, a: bytes((b, g, r, a))
bmp("header16-24.bmp", 16, 24, 0, [], rows(24, bgr))
bmp("header20-16.bmp", 20, 16, 3, [0xF800, 0x7E0, 0x1F], rows(16, rgb565))
bmp("header52-16.bmp", 52, 16, 3, [0xF800, 0x7E0, 0x1F], rows(16, rgb565, True), True)
bmp("header56-32.bmp", 56, 32, 3, [0xFF0000, 0xFF00, 0xFF, 0xFF000000], rows(32, bgra))
bmp("header60-32.bmp", 60, 32, 6, [0xFF0000, 0xFF00, 0xFF, 0xFF000000], rows(32, bgra))
bmp("header64-16.bmp", 64, 16, 0, [], rows(16, rgb555))
bmp("header64-32.bmp", 64, 32, 0, [], rows(32, bgra), True)
bmp("held-png.bmp", 124, 0, 5, [], open("base.png", "rb").read())
bmp("held-jpg.bmp", 40, 0, 4, [], open("baseline.jpg", "rb").read())
PY
# Rules: fit (0 scale, 1 pad, 2 crop), lit light (4), a 2 x 1 cell grid (8), threshold.
rules=(00 01 02 04 09 0a 05 0e)
k=0
for file in *.png *.bmp *.gif *.jpg *.pbm *.pgm *.ppm; do
  rule=${rules[$((k % ${#rules[@]}))]}
  { printf "\\x$rule\\x32"; cat "$file"; } >"$out/${file%.*}-${file##*.}"
  k=$((k + 1))
done
