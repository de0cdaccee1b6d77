#!/usr/bin/env python3
"""Writes the small seed corpora of the fuzz targets (run once; the output is committed)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def bmp(width=64, height=72, bpp=1, info=40, signature=b"BM", rows=None, info_high=0):
    header = signature + struct.pack("<IHHI", 0, 0, 0, 62)
    info_block = struct.pack("<HHiiHH", info, info_high, width, height, 1, bpp) + bytes(24)
    palette = bytes(4) + b"\xff\xff\xff\x00"
    if rows is None:
        rows = bytes((r * 8 + k) & 0xFF for r in range(72) for k in range(8))
    return header + info_block + palette + rows


def put(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


put("loader_fuzzer", "icon_64x72", bmp())
put("loader_fuzzer", "refused_info_12", bmp(info=12))
put("loader_fuzzer", "refused_4bpp", bmp(bpp=4))
put("loader_fuzzer", "refused_signature", bmp(signature=b"bm"))
put("loader_fuzzer", "refused_all_three", bmp(info=12, bpp=8, signature=b"XX"))
put("loader_fuzzer", "info_65576", bmp(info=40, info_high=1))
put("loader_fuzzer", "bpp_negative", bmp(bpp=0x8000))
put("loader_fuzzer", "empty", b"")
put("loader_fuzzer", "headers_only", bmp(rows=b""))
put("loader_fuzzer", "height_minus_32768", bmp(height=-32768, rows=bytes(range(256)) * 4))
put("loader_fuzzer", "width_minus_32768", bmp(width=-32768, height=3, rows=bytes(range(256)) * 8))
put("loader_fuzzer", "both_minus_32768", bmp(width=-32768, height=-32768, rows=b"\xaa" * 64))
put("loader_fuzzer", "height_300", bmp(height=300, rows=bytes(range(256)) * 10))
put("loader_fuzzer", "width_16", bmp(width=16))
put("loader_fuzzer", "width_minus_7", bmp(width=-7))
put("loader_fuzzer", "top_down", bmp(height=-72))
put("loader_fuzzer", "wide_rows", bmp(width=5120, height=200, rows=b"\x55" * 1024))

# blocks_fuzzer reads its operations from the end of the input and its coordinates from the
# front; a few plain byte strings give it a start.
for i, seed in enumerate([bytes(range(64)), bytes(range(255, 0, -3)), b"\x03" * 96,
                          b"\x00\x02\x40\x00\x48\x00" * 20, bytes(range(7, 250, 7)) * 3]):
    put("blocks_fuzzer", "seed_%d" % i, seed)

# open_name_fuzzer: the name, then (from the end) number 1, the second-open chance, mapping.
def open_seed(name, mapped=False):
    return name + (b"\x01" if mapped else b"\x00") + b"\xff\xff\xff\xff" + b"\x01"

for i, name in enumerate([b"ICON.BMP    ", b"icon.bmp", b"NEW.BMP", b"../X.BMP", b"/tmp/X.BMP",
                          b"..\\X.BMP", b"\\X.BMP", b"A:X.BMP", b"C:\\TMP\\X.BMP", b"CONS:",
                          b"lpt1:x", b"FIFO.BMP", b"DIR.BMP", b"LOOP.BMP", b"DIR.BMP\\ICON.BMP",
                          b"*.BMP", b"A+B.BMP", b"A..B", b"..", b".", b"X" * 200,
                          b"ABCDEFGHIJ.BMPXX", b"X.BMP\x00/../Y", b"\x01.BMP", b"\xff\xfe.BMP"]):
    put("open_name_fuzzer", "name_%02d" % i, open_seed(name))
put("open_name_fuzzer", "mapped_parent", open_seed(b"..", mapped=True))
put("open_name_fuzzer", "mapped_alias", open_seed(b"LONGNA~1.BMP", mapped=True))

put("dos_names_fuzzer", "mixed", b"/".join([b"a.bmp", b"A.BMP", b"Long Name.bmp", b"x y.bmp",
                                            b"ZarnBig.fnt", b"a+b.bmp", b"a,b;c[d].bmp",
                                            b"\x01\x02.bmp", b"\xff\xfe\xfd.bmp", b"LONGNA~1.BMP",
                                            b".hidden.bmp", b"noext", b"two.dots.bmp"]))
put("dos_names_fuzzer", "many", b"/".join(b"icon%03d.bmp" % i for i in range(300)))
put("dos_names_fuzzer", "aliases", b"/".join(b"long name %d.bmp" % i for i in range(40)))
put("dos_names_fuzzer", "long", b"N" * 251 + b".bmp/" + b"M" * 250 + b".BMP")

# font_file_fuzzer: the converter's two files, and the ways a font file goes wrong.
def font(length, slot_bytes, height, filled, marker=0xFD, extra=b""):
    data = bytearray(length)
    for k in filled:
        data[k * slot_bytes:k * slot_bytes + 4] = struct.pack("<HH", 64, height)
        for i in range(4, slot_bytes):
            data[k * slot_bytes + i] = (k * 31 + i) & 0xFF
    return bytes([marker]) + struct.pack("<HHH", 0x2000, 0, length) + bytes(data) + extra

put("font_file_fuzzer", "big_12", font(6960, 580, 72, range(12)))
put("font_file_fuzzer", "small_3", font(3504, 292, 36, range(3)))
put("font_file_fuzzer", "big_empty", font(6960, 580, 72, []))
put("font_file_fuzzer", "wrong_marker", font(6960, 580, 72, [0], marker=0xFE))
put("font_file_fuzzer", "extra_bytes", font(3504, 292, 36, [1], extra=b"\x1a"))
put("font_file_fuzzer", "cut_short", font(6960, 580, 72, [0])[:600])
put("font_file_fuzzer", "header_only", font(6960, 580, 72, [])[:7])
put("font_file_fuzzer", "other_block", font(6960, 580, 72, [])[:7] + struct.pack("<HH", 16, 8) +
    bytes(range(16)) + bytes(6960 - 20))
