#!/usr/bin/env python3
"""Interleaved pairs: each pair times one run of a program and one `cat` of the same inputs,
in alternating order, so that a slow moment of the disk or the machine falls on both sides.
Reports the median of the per-pair ratios with their min and max.

    bench/paired.py BUILD_DIR SCRATCH_DIR [PAIRS]
"""
import os
import shutil
import statistics
import sys
import time

build, scratch = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
pairs = int(sys.argv[3]) if len(sys.argv) > 3 else 300
bmpzarn = os.path.join(build, "bmpzarn")
zarnfont = os.path.join(build, "zarnfont")
cat = shutil.which("cat")
devnull = os.open(os.devnull, os.O_RDWR)


def timed(argv, env=None):
    """Seconds for one run of argv in the icon directory, standard streams on /dev/null."""
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, env or os.environ, file_actions=[
        (os.POSIX_SPAWN_DUP2, devnull, 0), (os.POSIX_SPAWN_DUP2, devnull, 1),
        (os.POSIX_SPAWN_DUP2, devnull, 2)])
    _, status = os.waitpid(pid, 0)
    elapsed = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{argv} failed: status {status}")
    return elapsed


def measure(name, program, baseline, prepare=lambda: None, env=None):
    ratios, times, cats = [], [], []
    for i in range(pairs + 10):
        prepare()
        if i % 2 == 0:
            t = timed(program, env)
            c = timed(baseline)
        else:
            c = timed(baseline)
            t = timed(program, env)
        if i >= 10:  # warm-up pairs
            ratios.append(t / c)
            times.append(t)
            cats.append(c)
    print(f"{name}: ratio median {statistics.median(ratios):.2f} "
          f"(min {min(ratios):.2f}, max {max(ratios):.2f}); "
          f"program {statistics.median(times) * 1e3:.2f} ms, cat {statistics.median(cats) * 1e3:.2f} ms "
          f"(medians of {pairs} pairs)")


icons_dir = os.path.join(scratch, "icons")
os.chdir(icons_dir)
icons = sorted(os.path.join(icons_dir, n) for n in os.listdir(icons_dir) if n.lower().endswith(".bmp"))
cat_icons = [cat] + icons
fonts = [os.path.join(icons_dir, "ZarnBig.fnt"), os.path.join(icons_dir, "ZarnSmal.fnt")]

# Nothing changes: the font files already hold the new bytes.
timed([bmpzarn])
measure("re-run, nothing changes", [bmpzarn], cat_icons)


def other_fonts():
    for font in fonts:
        with open(font, "r+b") as f:
            f.seek(100)
            byte = f.read(1)
            f.seek(100)
            f.write(bytes([byte[0] ^ 0xFF]))


measure("run that changes both files", [bmpzarn], cat_icons, other_fonts)


def no_fonts():
    for font in fonts:
        if os.path.exists(font):
            os.remove(font)


measure("first run (no font files)", [bmpzarn], cat_icons, no_fonts)

timed([bmpzarn])
into = os.path.join(scratch, "extracted")


def no_extracted():
    shutil.rmtree(into, ignore_errors=True)
    os.mkdir(into)


measure("zarnfont extract (twelve new files)", [zarnfont, "extract", "--into", into, fonts[0]],
        [cat, fonts[0]], no_extracted)

# The floor on this disk, when built (bench/replace_floor.cpp): the same files replaced with
# nothing read or checked, with and without the flushes. It writes filler into the font files;
# run.sh runs bmpzarn again afterwards.
floor = os.path.join(build, "bench", "zarn_replace_floor")
if os.path.exists(floor):
    no_flush = dict(os.environ, ZARN_FLOOR_NO_FLUSH="1")
    for suffix, env in (("", None), (", no flush", no_flush)):
        measure("floor: two files over earlier ones" + suffix, [floor, "pair", icons_dir],
                cat_icons, other_fonts, env)
        measure("floor: two new files" + suffix, [floor, "pair", icons_dir], cat_icons, no_fonts,
                env)
        measure("floor: twelve new files / cat of the font" + suffix, [floor, "twelve", into],
                [cat, fonts[0]], no_extracted, env)
