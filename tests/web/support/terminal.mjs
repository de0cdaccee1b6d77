// Enough of a VT100 / xterm terminal to replay what bmpzarn writes to one (cursor addressing,
// the alternate screen, erasing, UTF-8), as tests/support/pty_harness reads it, so that the
// screens a native run showed can be set beside the page's frames.

export class Terminal {
  constructor(columns, rows) {
    this.columns = columns;
    this.rows = rows;
    this.normal = this.#blankScreen();
    this.alternate = this.#blankScreen();
    this.inAlternate = false;
    this.lastColumnFilled = false;
    this.autoWrap = true;
    this.pending = [];
    // The canvas screen as it was each time the program left it.
    this.leftScreens = [];
  }

  #blankScreen() {
    return { cells: new Array(this.columns * this.rows).fill(' '), row: 0, column: 0 };
  }

  get screen() {
    return this.inAlternate ? this.alternate : this.normal;
  }

  // The cells shown now, row-major.
  cells() {
    return [...this.screen.cells];
  }

  #lineFeed() {
    const screen = this.screen;
    if (screen.row + 1 < this.rows) {
      screen.row++;
      return;
    }
    screen.cells.splice(0, this.columns);
    screen.cells.push(...new Array(this.columns).fill(' '));
  }

  #put(character) {
    const screen = this.screen;
    if (this.lastColumnFilled) {
      if (this.autoWrap) {
        screen.column = 0;
        this.#lineFeed();
      }
      this.lastColumnFilled = false;
    }
    screen.cells[screen.row * this.columns + screen.column] = character;
    if (screen.column + 1 < this.columns) {
      screen.column++;
    } else {
      this.lastColumnFilled = true;
    }
  }

  #erase(fromRow, fromColumn, toRow, toColumn) {
    const cells = this.screen.cells;
    for (let at = fromRow * this.columns + fromColumn; at <= toRow * this.columns + toColumn; at++) {
      cells[at] = ' ';
    }
  }

  #controlSequence(parameters, final) {
    const privateMode = parameters.startsWith('?');
    const numbers = (privateMode ? parameters.slice(1) : parameters)
      .split(';')
      .map((n) => (n === '' ? 0 : Number.parseInt(n, 10)));
    const number = (i, fallback) => (numbers[i] ? numbers[i] : fallback);
    const screen = this.screen;
    const clamp = (v, lo, hi) => Math.min(Math.max(v, lo), hi);
    this.lastColumnFilled = false;
    if (privateMode && (final === 'h' || final === 'l')) {
      const set = final === 'h';
      for (const mode of numbers) {
        if (mode === 1049 && set !== this.inAlternate) {
          if (set) {
            this.alternate = this.#blankScreen();
            this.alternate.row = this.normal.row;
            this.alternate.column = this.normal.column;
          } else {
            this.leftScreens.push([...this.alternate.cells]);
          }
          this.inAlternate = set;
        } else if (mode === 7) {
          this.autoWrap = set;
        }
      }
      return;
    }
    switch (final) {
      case 'H':
      case 'f':
        screen.row = clamp(number(0, 1) - 1, 0, this.rows - 1);
        screen.column = clamp(number(1, 1) - 1, 0, this.columns - 1);
        return;
      case 'A': screen.row = Math.max(screen.row - number(0, 1), 0); return;
      case 'B': screen.row = Math.min(screen.row + number(0, 1), this.rows - 1); return;
      case 'C': screen.column = Math.min(screen.column + number(0, 1), this.columns - 1); return;
      case 'D': screen.column = Math.max(screen.column - number(0, 1), 0); return;
      case 'J':
        if (numbers[0] === 2 || numbers[0] === 3) {
          this.#erase(0, 0, this.rows - 1, this.columns - 1);
        } else if (!numbers[0]) {
          this.#erase(screen.row, screen.column, this.rows - 1, this.columns - 1);
        }
        return;
      case 'K':
        this.#erase(screen.row, numbers[0] ? 0 : screen.column, screen.row, this.columns - 1);
        return;
      default: return; // colours, window operations and the rest change nothing looked at here
    }
  }

  // bytes: a Uint8Array (or Buffer) of what the program wrote.
  feed(bytes) {
    for (const byte of bytes) {
      const pending = this.pending;
      pending.push(byte);
      const first = pending[0];
      if (first === 0x1b) {
        if (pending.length < 2) continue;
        if (pending[1] === 0x5b) {
          const last = pending[pending.length - 1];
          if (pending.length > 2 && last >= 0x40 && last <= 0x7e) {
            const parameters = String.fromCharCode(...pending.slice(2, -1));
            this.#controlSequence(parameters, String.fromCharCode(last));
            this.pending = [];
          }
          continue;
        }
        this.pending = []; // ESC = , ESC > and other two-byte sequences
        continue;
      }
      if (first >= 0x80) {
        const length = first >= 0xf0 ? 4 : first >= 0xe0 ? 3 : first >= 0xc0 ? 2 : 1;
        if (pending.length < length) continue;
        this.#put(Buffer.from(pending).toString('utf8'));
        this.pending = [];
        continue;
      }
      this.pending = [];
      const screen = this.screen;
      if (first === 0x0d) {
        screen.column = 0;
        this.lastColumnFilled = false;
      } else if (first === 0x0a) {
        this.#lineFeed();
        this.lastColumnFilled = false;
      } else if (first === 0x08) {
        screen.column = Math.max(screen.column - 1, 0);
        this.lastColumnFilled = false;
      } else if (first >= 0x20 && first < 0x7f) {
        this.#put(String.fromCharCode(first));
      }
    }
  }
}
