#!/usr/bin/env python3
"""Prints what a PNG shows, whatever encoder wrote it: its size, its colour type and a digest of
its rows after the filters are undone. Two encoders may compress the same picture differently.
Pillow (Debian's python3-pil) decodes it; the header says whether it is the 8-bit grey picture,
without interlace, that zarnfont export writes."""
import hashlib
import struct
import sys

from PIL import Image

path = sys.argv[1]
with open(path, "rb") as picture:
    head = picture.read(29)
if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
    sys.exit(f"{path}: not a PNG")
width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", head[16:29])
if (depth, colour, interlace) != (8, 0, 0):
    sys.exit(f"{path}: not 8-bit grey without interlace")
with Image.open(path) as picture:
    rows = picture.tobytes()
print(f"{width} x {height} grey {hashlib.sha256(rows).hexdigest()}")
