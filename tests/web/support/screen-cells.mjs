// The 640 x 200 screen set beside the terminal cells a native run showed it in: each 8 x 8 cell
// is the character whose glyph it is, or else the braille pattern of its dots (a dot shows when
// any of its 4 x 2 pixels is lit), as src/render/ draws it. A glyph cell gives back its pixels
// exactly; a braille cell its dots.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

export const kWidth = 640;
export const kHeight = 200;
export const kColumns = 80;
export const kRows = 25;

// The program's own character set, read from the sheet it is compiled from.
function readGlyphs() {
  const path = fileURLToPath(new URL('../../../src/screen/glyphs.cpp', import.meta.url));
  const source = readFileSync(path, 'utf8');
  const start = source.indexOf('kSheet[');
  const sheet = source.slice(start, source.indexOf('};', start));
  const lines = [...sheet.matchAll(/^\s*"([.# ]+)",?$/gm)].map((m) => m[1].split(' '));
  const glyphs = new Map(); // character -> 8 row bytes, bit 7 leftmost
  for (let band = 0; band * 8 < lines.length; band++) {
    for (let i = 0; i < lines[band * 8].length; i++) {
      const rows = [];
      for (let row = 0; row < 8; row++) {
        let bits = 0;
        for (const c of lines[band * 8 + row][i]) bits = (bits << 1) | (c === '#' ? 1 : 0);
        rows.push(bits);
      }
      glyphs.set(String.fromCharCode(32 + band * 8 + i), rows);
    }
  }
  if (glyphs.size !== 95) throw new Error(`read ${glyphs.size} glyphs from glyphs.cpp, not 95`);
  return glyphs;
}

const glyphs = readGlyphs();
const glyphKeys = new Set([...glyphs.values()].map((rows) => rows.join(',')));
const kDotBit = [
  [0x01, 0x08],
  [0x02, 0x10],
  [0x04, 0x20],
  [0x40, 0x80],
];

// The rows of the cell at (column, row) of pixels (one byte a pixel, row-major).
function cellRows(pixels, column, row) {
  const rows = [];
  for (let y = 0; y < 8; y++) {
    let bits = 0;
    for (let x = 0; x < 8; x++) {
      bits = (bits << 1) | (pixels[(row * 8 + y) * kWidth + column * 8 + x] ? 1 : 0);
    }
    rows.push(bits);
  }
  return rows;
}

function dots(rows) {
  let dots = 0;
  for (let dotRow = 0; dotRow < 4; dotRow++) {
    for (let side = 0; side < 2; side++) {
      const mask = side === 0 ? 0xf0 : 0x0f;
      if ((rows[2 * dotRow] | rows[2 * dotRow + 1]) & mask) dots |= kDotBit[dotRow][side];
    }
  }
  return dots;
}

// Where pixels and the cells (terminal columns x 25 or more, row-major; the canvas's 80 x 25 at
// the top left) disagree: a list of "row,column: shown X, pixels say Y" lines.
export function screenMismatches(pixels, cells, terminalColumns) {
  const mismatches = [];
  for (let row = 0; row < kRows; row++) {
    for (let column = 0; column < kColumns; column++) {
      const shown = cells[row * terminalColumns + column];
      const rows = cellRows(pixels, column, row);
      const key = rows.join(',');
      let expected;
      if (glyphKeys.has(key)) {
        expected = [...glyphs].find(([, g]) => g.join(',') === key)[0];
      } else {
        expected = String.fromCodePoint(0x2800 + dots(rows));
      }
      if (shown !== expected) {
        const [a, b] = [shown, expected].map((cell) => JSON.stringify(cell));
        mismatches.push(`${row + 1},${column + 1}: shown ${a}, pixels say ${b}`);
      }
    }
  }
  return mismatches;
}
