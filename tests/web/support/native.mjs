// The native programs of the default build (scripts/build.sh default), run as a user runs them:
// bmpzarn at a real pseudo-terminal (scripts/pty-run.py) and into a pipe, zarnfont piped.
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { Terminal } from './terminal.mjs';

export const root = fileURLToPath(new URL('../../../', import.meta.url));
const build = join(root, 'build');
export const bmpzarn = join(build, 'bmpzarn');
export const zarnfont = join(build, 'zarnfont');
const ptyRun = join(root, 'scripts', 'pty-run.py');
// Debian's own python3 by its path, as the Wine cases call it: a version manager's shim in front
// of it costs more than the run.
export const python = existsSync('/usr/bin/python3') ? '/usr/bin/python3' : 'python3';
const environment = { ...process.env, LANG: 'C.UTF-8', LC_ALL: 'C.UTF-8', TERM: 'xterm' };

export function requireNativePrograms() {
  for (const program of [bmpzarn, zarnfont]) {
    if (!existsSync(program)) throw new Error(`${program} is missing: run scripts/build.sh default`);
  }
}

export const fontNames = ['ZarnBig.fnt', 'ZarnSmal.fnt'];

// The font files in dir: name -> bytes, for those that are there.
export function readFonts(dir) {
  const fonts = {};
  for (const name of fontNames) {
    const path = join(dir, name);
    if (existsSync(path)) fonts[name] = new Uint8Array(readFileSync(path));
  }
  return fonts;
}

// bmpzarn in dir at a terminal of columns x 25 cells: a space typed at each wait. Gives the
// status, the canvas screens at each wait and when the run left the canvas (cells, row-major),
// what it wrote onto the user's screen after that (the account), and the fonts.
// It does not hold node up, so that runs started together spend their waits side by side: the
// pseudo-terminal waits for the output to stay quiet for a moment before it types a key.
export async function runAtTerminal(dir, { columns = 200, keys = '              ' } = {}) {
  const scratch = mkdtempSync(join(tmpdir(), 'bmpzarn-pty-'));
  const output = join(scratch, 'shown');
  const marksFile = join(scratch, 'marks');
  const status = await new Promise((resolve, reject) => {
    const run = spawn(python, [ptyRun, output, keys, bmpzarn], {
      cwd: dir,
      env: { ...environment, PTY_RUN_SIZE: `${columns}x25`, PTY_RUN_MARKS: marksFile },
      stdio: ['ignore', 'ignore', 'inherit'],
    });
    run.on('error', reject);
    run.on('exit', resolve);
  });
  const shown = readFileSync(output);
  const marks = readFileSync(marksFile, 'utf8').split('\n').filter(Boolean).map(Number);
  const terminal = new Terminal(columns, 25);
  const waits = [];
  let fed = 0;
  for (const mark of marks) {
    terminal.feed(shown.subarray(fed, mark));
    fed = mark;
    waits.push(terminal.cells());
  }
  rmSync(scratch, { recursive: true, force: true });
  const leaveAt = shown.lastIndexOf(Buffer.from('\x1b[?1049l'));
  terminal.feed(shown.subarray(fed));
  return {
    status,
    columns,
    waits,
    last: terminal.leftScreens.at(-1),
    account: leaveAt < 0 ? null : shown.subarray(leaveAt + 8).toString('utf8'),
    fonts: readFonts(dir),
  };
}

// bmpzarn in dir as `bmpzarn </dev/null | cat`.
export function runPiped(dir) {
  const run = spawnSync(bmpzarn, [], { cwd: dir, env: environment, stdio: ['ignore', 'pipe', 'pipe'] });
  if (run.error) throw run.error;
  const stderr = run.stderr.toString('utf8');
  return { status: run.status, stdout: new Uint8Array(run.stdout), stderr, fonts: readFonts(dir) };
}

export function runZarnfont(args, cwd) {
  const run = spawnSync(zarnfont, args, { cwd, env: environment, stdio: ['ignore', 'pipe', 'pipe'] });
  if (run.error) throw run.error;
  return { status: run.status, stdout: run.stdout, stderr: run.stderr.toString('utf8') };
}

// Each slot of the font files in dir as `zarnfont show` draws them piped: file -> slot (1-12) ->
// one byte a pixel (1 lit), row-major, or null for an empty slot.
export function showSlots(dir, files) {
  const run = runZarnfont(['show', ...files], dir);
  if (run.status !== 0) throw new Error(`zarnfont show: ${run.stderr}`);
  const slots = {};
  let current = null;
  for (const line of run.stdout.toString('utf8').split('\n')) {
    const header = /^(.*) slot (\d+): (?:(\d+) x (\d+)|empty)$/.exec(line);
    if (header) {
      slots[header[1]] ??= {};
      current = header[3] ? [] : null;
      slots[header[1]][Number(header[2])] = current;
    } else if (/^[.#]+$/.test(line)) {
      current.push(...[...line].map((c) => (c === '#' ? 1 : 0)));
    }
  }
  for (const file of Object.values(slots)) {
    for (const slot of Object.keys(file)) file[slot] &&= new Uint8Array(file[slot]);
  }
  return slots;
}
