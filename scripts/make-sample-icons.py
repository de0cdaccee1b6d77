#!/usr/bin/env python3
"""Draws the sample icons in examples/icons: eight 64 x 72 two-colour BMP files, and one
16-colour picture that bmpzarn refuses. The output is the same on every run."""

import math
import struct
import sys
from pathlib import Path

WIDTH, HEIGHT = 64, 72
CX, CY = 31.5, 35.5  # centre of the icon area


def bmp(rows, bits_per_pixel=1, palette=((0, 0, 0), (255, 255, 255))):
    """A BMP with a 40-byte info header; rows are lists of bytes, top row first."""
    pixel_data = b"".join(bytes(row) for row in reversed(rows))  # the file holds the bottom first
    palette_bytes = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    offset = 14 + 40 + len(palette_bytes)
    file_header = b"BM" + struct.pack("<IHHI", offset + len(pixel_data), 0, 0, offset)
    info_header = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, bits_per_pixel, 0,
                              len(pixel_data), 2835, 2835, len(palette), len(palette))
    return file_header + info_header + palette_bytes + pixel_data


def one_bit_rows(lit):
    """Packs lit(x, y) into 8 bytes a row, bit 7 the leftmost pixel."""
    rows = []
    for y in range(HEIGHT):
        row = []
        for k in range(WIDTH // 8):
            byte = 0
            for j in range(8):
                if lit(8 * k + j, y):
                    byte |= 0x80 >> j
            row.append(byte)
        rows.append(row)
    return rows


def framed(shape):
    """Every sample has a one-pixel frame, so the icon area shows at a glance."""
    return lambda x, y: x in (0, WIDTH - 1) or y in (0, HEIGHT - 1) or shape(x, y)


def circle(x, y):
    return 18 <= math.hypot(x - CX, y - CY) <= 26


def square(x, y):
    return 10 <= x <= 53 and 14 <= y <= 57 and not (16 <= x <= 47 and 20 <= y <= 51)


def cross(x, y):
    return abs(x - CX) <= 5 and 8 <= y <= 63 or abs(y - CY) <= 5 and 6 <= x <= 57


def diamond(x, y):
    return abs(x - CX) / 26 + abs(y - CY) / 30 <= 1


def triangle(x, y):
    return 10 <= y <= 60 and abs(x - CX) <= (y - 10) * 26 / 50


def stripes(x, y):
    return 6 <= x <= 57 and 6 <= y <= 65 and (y // 4) % 2 == 0


def checkers(x, y):
    return 4 <= x <= 59 and 8 <= y <= 63 and ((x - 4) // 8 + (y - 8) // 8) % 2 == 0


def smile(x, y):
    d = math.hypot(x - CX, y - CY)
    face = 24 <= d <= 27
    eyes = math.hypot(x - 22, y - 28) <= 3.5 or math.hypot(x - 41, y - 28) <= 3.5
    mouth = 13 <= d <= 16 and y >= CY + 4
    return face or eyes or mouth


ICONS = {
    "circle.bmp": circle,
    "square.bmp": square,
    "cross.bmp": cross,
    "diamond.bmp": diamond,
    "triangle.bmp": triangle,
    "stripes.bmp": stripes,
    "checkers.bmp": checkers,
    "smile.bmp": smile,
}


def four_bit_picture():
    """Sixteen colours, four bits a pixel: refused as not two-colour."""
    rows = [[((x // 4) << 4 | (x // 4)) & 0xFF for x in range(WIDTH // 2)] for _ in range(HEIGHT)]
    palette = [(17 * i, 17 * i, 17 * i) for i in range(16)]
    return bmp(rows, bits_per_pixel=4, palette=palette)


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).parent.parent / "examples/icons"
    out.mkdir(parents=True, exist_ok=True)
    for name, shape in ICONS.items():
        (out / name).write_bytes(bmp(one_bit_rows(framed(shape))))
    (out / "sixteen-colours.bmp").write_bytes(four_bit_picture())


if __name__ == "__main__":
    main()
