// Icon folders for the browser test, written into temporary directories: icons of this test's
// own drawing, the shipped samples (one of them refused), files the converter refuses, and
// pictures made by ImageMagick and Pillow for prepare.
import { spawnSync } from 'node:child_process';
import { copyFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { root } from './native.mjs';

export const kIconWidth = 64;
export const kIconHeight = 72;

// A 64 x 72 one-bit BMP as the converter takes it: 40-byte info header, rows bottom first from
// byte 62, a set bit for a lit pixel.
export function iconBmp(pixels) {
  const bytes = new Uint8Array(62 + 8 * kIconHeight);
  const view = new DataView(bytes.buffer);
  bytes.set([0x42, 0x4d]);
  view.setUint32(2, bytes.length, true);
  view.setUint32(10, 62, true);
  view.setUint32(14, 40, true);
  view.setInt32(18, kIconWidth, true);
  view.setInt32(22, kIconHeight, true);
  view.setUint16(26, 1, true);
  view.setUint16(28, 1, true);
  view.setUint32(34, 8 * kIconHeight, true);
  view.setUint32(46, 2, true);
  bytes.set([0, 0, 0, 0, 255, 255, 255, 0], 54);
  for (let y = 0; y < kIconHeight; y++) {
    for (let x = 0; x < kIconWidth; x++) {
      if (pixels[y * kIconWidth + x]) {
        bytes[62 + (kIconHeight - 1 - y) * 8 + (x >> 3)] |= 0x80 >> (x & 7);
      }
    }
  }
  return bytes;
}

// Icon n: a frame, a bar at a height of its own and a diagonal, so each slot differs and every
// kind of cell shows up on the screen.
export function drawnIcon(n) {
  const pixels = new Uint8Array(kIconWidth * kIconHeight);
  for (let y = 0; y < kIconHeight; y++) {
    for (let x = 0; x < kIconWidth; x++) {
      const frame = x === 0 || y === 0 || x === kIconWidth - 1 || y === kIconHeight - 1;
      const bar = y >= 4 + 5 * (n % 12) && y < 7 + 5 * (n % 12) && x >= 8 && x < 8 + 3 * (n + 1);
      const diagonal = (x + n * 3) % 64 === y % 64;
      pixels[y * kIconWidth + x] = frame || bar || diagonal ? 1 : 0;
    }
  }
  return pixels;
}

export function writeDrawnIcon(dir, name, n) {
  writeFileSync(join(dir, name), iconBmp(drawnIcon(n)));
}

export function copySample(dir, sample, name = sample) {
  copyFileSync(join(root, 'examples', 'icons', sample), join(dir, name));
}

// Runs one of the tools that make pictures, which must succeed.
export function tool(command, args) {
  const run = spawnSync(command, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  if (run.status !== 0) throw new Error(`${command} ${args.join(' ')}: ${run.stderr}`);
}

// A drawing by ImageMagick: dark ink on a light ground, larger than an icon.
export function imageMagickPicture(path, size = '120x90') {
  tool('convert', ['-size', size, 'xc:white', '-fill', 'black', '-draw', 'circle 60,45 60,12',
    '-draw', 'rectangle 5,5 30,20', path]);
}

// A drawing by Pillow (Debian's python3-pil), in the format the name's extension says.
export function pillowPicture(path) {
  tool('/usr/bin/python3', ['-c', `
import sys
from PIL import Image, ImageDraw
picture = Image.new("RGB", (48, 100), (250, 250, 240))
draw = ImageDraw.Draw(picture)
draw.ellipse((4, 10, 44, 60), fill=(20, 20, 90))
draw.line((0, 99, 47, 70), fill=(0, 0, 0), width=3)
picture.save(sys.argv[1])
`, path]);
}
