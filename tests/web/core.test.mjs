// The page's core under node, through web/core.js as the page calls it, beside the native
// programs of the default build: the fonts of its runs piped and at the terminal, a fatal run,
// its frames and waits, runs one after another in one instance, and the calls behind the page's
// slots and editor. What the page shows of all this is the browser test's.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { copySample, writeDrawnIcon } from './support/icons.mjs';
import { fontNames, readFonts, requireNativePrograms, root, runAtTerminal, runPiped, runZarnfont } from './support/native.mjs';

const require = createRequire(import.meta.url);
const samples = readdirSync(join(root, 'examples', 'icons')).sort();
const refusedSample = 'sixteen-colours.bmp';
const scratch = mkdtempSync(join(tmpdir(), 'bmpzarn-core-test-'));
let core;

before(async () => {
  requireNativePrograms();
  globalThis.ZarnModule = require(join(root, 'build-web', 'zarn_core.js'));
  core = await require(join(root, 'web', 'core.js')).load();
});
after(() => rmSync(scratch, { recursive: true, force: true }));

// Icon folders, each made by its function in a new native directory.
const folders = {
  samples: (dir) => samples.forEach((name) => copySample(dir, name)),
  // A refusal between good icons, in the middle of a full set.
  twelveWithARefusal: (dir) => {
    for (let n = 0; n < 12; n++) {
      if (n === 6) copySample(dir, refusedSample, 'g-refused.bmp');
      else writeDrawnIcon(dir, `${String.fromCharCode(97 + n)}-icon.bmp`, n);
    }
  },
  thirteen: (dir) => {
    for (let n = 0; n < 13; n++) writeDrawnIcon(dir, `icon${String(n).padStart(2, '0')}.bmp`, n);
  },
};

let made = 0;
function nativeFolder(kind) {
  const dir = join(scratch, `${kind}-${made++}`);
  mkdirSync(dir);
  folders[kind](dir);
  return dir;
}

// The native folder's files, under the same path in the core's filesystem, so that every path
// a run names is the same in both.
function pageFolder(nativeDir) {
  core.removeTree(nativeDir);
  core.makeDir(nativeDir);
  for (const name of readdirSync(nativeDir)) {
    const path = join(nativeDir, name);
    if (!fontNames.includes(name) && statSync(path).isFile()) core.writeFile(path, readFileSync(path));
  }
  return nativeDir;
}

function pageFonts(dir) {
  const fonts = {};
  for (const name of fontNames) {
    if (core.exists(join(dir, name))) fonts[name] = core.readFile(join(dir, name));
  }
  return fonts;
}

function assertSameFonts(actual, expected, what) {
  assert.deepEqual(Object.keys(actual), Object.keys(expected), `${what}: which fonts were written`);
  for (const name of Object.keys(expected)) {
    assert.ok(Buffer.from(actual[name]).equals(Buffer.from(expected[name])), `${what}: ${name} differs`);
  }
}

const decoded = (bytes) => Buffer.from(bytes).toString('utf8');

describe('runs give the native programs\' bytes', () => {
  for (const kind of ['samples', 'twelveWithARefusal']) {
    test(`${kind}: piped, the fonts and both streams`, () => {
      const dir = nativeFolder(kind);
      const page = core.run('bmpzarn', [], { cwd: pageFolder(dir), terminal: false });
      const native = runPiped(dir);
      assert.equal(page.status, native.status);
      assert.ok(Buffer.from(page.stdout).equals(Buffer.from(native.stdout)), 'standard output');
      assert.equal(decoded(page.stderr), native.stderr);
      assert.equal(page.account, native.stderr);
      assert.deepEqual(page.frames, []);
      assertSameFonts(pageFonts(dir), native.fonts, kind);
    });

    test(`${kind}: at the terminal, the fonts with each refusal's message in its slot`, async () => {
      const dir = nativeFolder(kind);
      const page = core.run('bmpzarn', [], { cwd: pageFolder(dir), terminal: true });
      const native = await runAtTerminal(dir);
      assert.equal(page.status, native.status);
      assertSameFonts(pageFonts(dir), native.fonts, kind);
      // A wait for each refusal, as the native run waited, each on the frame that shows it.
      assert.equal(page.frames.filter((frame) => frame.waited).length, native.waits.length);
    });
  }

  test('zarnfont check gives the same verdicts and status', () => {
    const dir = nativeFolder('twelveWithARefusal');
    const page = core.run('zarnfont', ['check'], { cwd: pageFolder(dir) });
    const native = runZarnfont(['check'], dir);
    assert.equal(page.status, native.status);
    assert.equal(decoded(page.stdout), native.stdout.toString('utf8'));
    assert.equal(decoded(page.stderr), native.stderr);
    assert.equal(page.account, '');
  });
});

describe('a fatal run', () => {
  for (const terminal of [false, true]) {
    test(`thirteen icons ${terminal ? 'at the terminal' : 'piped'}: status 5 and no font`, async () => {
      const dir = nativeFolder('thirteen');
      const page = core.run('bmpzarn', [], { cwd: pageFolder(dir), terminal });
      const native = terminal ? await runAtTerminal(dir) : runPiped(dir);
      assert.equal(page.status, 5);
      assert.equal(native.status, 5);
      assert.deepEqual(pageFonts(dir), {});
      assert.deepEqual(native.fonts, {});
      assert.match(page.account, /Illegal function call/);
      if (terminal) {
        // The report's prompt is the last frame, and the run waited on it.
        assert.ok(page.frames.length > 0);
        assert.equal(page.frames.at(-1).waited, true);
        assert.equal(page.frames.filter((frame) => frame.waited).length, native.waits.length);
      } else {
        assert.ok(Buffer.from(page.stdout).equals(Buffer.from(native.stdout)), 'the report line');
        assert.equal(decoded(page.stderr), native.stderr);
      }
    });
  }
});

// A save that cannot finish (the small font's name is a directory's) leaves the earlier big
// font whole and no temporary file beside it.
test('a save refused halfway leaves the earlier font as it was', () => {
  const dir = nativeFolder('samples');
  runPiped(dir);
  const earlierBig = readFileSync(join(dir, 'ZarnBig.fnt'));
  writeDrawnIcon(dir, 'zz-new.bmp', 3);
  pageFolder(dir);
  core.writeFile(join(dir, 'ZarnBig.fnt'), earlierBig);
  core.makeDir(join(dir, 'ZarnSmal.fnt'));
  const before = core.list(dir);
  const page = core.run('bmpzarn', [], { cwd: dir });
  assert.equal(page.status, 75);
  assert.match(decoded(page.stdout), /Path\/File access error in module BMP-ZARN/);
  assert.ok(Buffer.from(core.readFile(join(dir, 'ZarnBig.fnt'))).equals(earlierBig));
  assert.deepEqual(core.list(dir), before);
});

test('frames: the whole screen, one a picture shown, the waits marked where the run waited', () => {
  const dir = pageFolder(nativeFolder('samples'));
  const { frames } = core.run('bmpzarn', [], { cwd: dir, terminal: true });
  // One for each icon at least, and the last, with --Done--.
  assert.ok(frames.length >= samples.length + 1, `${frames.length} frames`);
  for (const [i, frame] of frames.entries()) {
    assert.equal(frame.pixels.length, 640 * 200);
    assert.ok(frame.pixels.every((pixel) => pixel === 0 || pixel === 1));
    if (i > 0) assert.ok(!Buffer.from(frame.pixels).equals(Buffer.from(frames[i - 1].pixels)), `frame ${i} repeats`);
  }
  // The only wait is at the refused sample, on the frame with its message.
  const waited = frames.flatMap((frame, i) => (frame.waited ? [i] : []));
  assert.equal(waited.length, 1);
  assert.equal(frames.at(-1).waited, false);
});

test('runs in one instance are each as a fresh process', () => {
  const good = pageFolder(nativeFolder('samples'));
  const fatal = pageFolder(nativeFolder('thirteen'));
  const outcome = (run) => ({ ...run, fonts: pageFonts(good) });
  const first = outcome(core.run('bmpzarn', [], { cwd: good, terminal: true }));
  // A fatal run, a failed one and another program in between.
  assert.equal(core.run('bmpzarn', [], { cwd: fatal, terminal: true }).status, 5);
  assert.equal(core.run('bmpzarn', ['--bad'], { cwd: fatal }).status, 2);
  assert.equal(core.run('zarnfont', ['info', 'ZarnBig.fnt', 'ZarnSmal.fnt'], { cwd: good }).status, 0);
  assert.throws(() => core.run('bmpzarn', [], { cwd: join(good, 'missing') }), /Path not found/);
  for (const name of fontNames) core.removeTree(join(good, name));
  assert.deepEqual(outcome(core.run('bmpzarn', [], { cwd: good, terminal: true })), first);
  // And the same folder piped after it at the terminal.
  const piped = runPiped(nativeFolder('samples'));
  assert.equal(decoded(core.run('bmpzarn', [], { cwd: good }).stdout), decoded(piped.stdout));
  // Each call gives the caller's directory back, so that the folders it worked in can go.
  core.run('zarnfont', ['extract', '--into', join(good, 'out')], { cwd: good });
  core.iconSlots(fatal);
  core.removeTree(good);
  core.removeTree(fatal);
});

describe('the calls behind the slots and the editor', () => {
  test('iconSlots: the converter\'s slot order and names', () => {
    const dir = pageFolder(nativeFolder('twelveWithARefusal'));
    const { account } = core.run('bmpzarn', [], { cwd: dir });
    const fromAccount = [...account.matchAll(/^slot +(\d+) +(\S+) +(\S+)/gm)].map((line) => ({
      slot: Number(line[1]),
      dosName: line[2],
      file: line[3],
    }));
    assert.equal(fromAccount.length, 12);
    assert.deepEqual(core.iconSlots(dir), fromAccount);
    assert.equal(core.iconSlots(pageFolder(nativeFolder('thirteen'))).length, 12);
  });

  test('landedIcon and writeIcon: the native slots and the BMPs zarnfont writes', () => {
    const dir = nativeFolder('samples');
    runPiped(dir);
    const extracted = join(dir, 'extracted');
    assert.equal(runZarnfont(['extract', '--into', extracted, 'ZarnBig.fnt'], dir).status, 0);
    pageFolder(dir);
    core.writeFile(join(dir, 'ZarnBig.fnt'), readFileSync(join(dir, 'ZarnBig.fnt')));
    const big = core.fontSlots(join(dir, 'ZarnBig.fnt'));
    assert.equal(big.kind, 'big');
    assert.equal(big.slots.length, 12);
    for (const [i, name] of samples.entries()) {
      const landed = core.landedIcon(join(dir, name));
      if (name === refusedSample) {
        assert.deepEqual(landed, { refused: 'I can only process 2 color (B/W) images.' });
        continue;
      }
      assert.ok(Buffer.from(landed.pixels).equals(Buffer.from(big.slots[i])), `${name}: its slot`);
      // Written back, it is the file extract writes for that slot.
      const written = join(dir, 'written.bmp');
      core.writeIcon(written, landed.pixels);
      const expected = readFileSync(join(extracted, `ICON${String(i + 1).padStart(2, '0')}.BMP`));
      assert.ok(Buffer.from(core.readFile(written)).equals(expected), `${name}: the written BMP`);
    }
  });

  test('fontSlots: the small table, and zarnfont\'s line for what is no font', () => {
    const dir = nativeFolder('samples');
    runPiped(dir);
    pageFolder(dir);
    for (const name of [...fontNames, 'circle.bmp']) core.writeFile(join(dir, name), readFileSync(join(dir, name)));
    const small = core.fontSlots(join(dir, 'ZarnSmal.fnt'));
    assert.deepEqual([small.kind, small.width, small.height], ['small', 64, 36]);
    assert.ok(small.slots.every((slot) => slot.length === 64 * 36));
    const native = runZarnfont(['info', join(dir, 'circle.bmp')], dir);
    assert.throws(() => core.fontSlots(join(dir, 'circle.bmp')), { message: native.stderr.trimEnd() });
    assert.throws(() => core.fontSlots(join(dir, 'none.fnt')), { message: `zarnfont: ${join(dir, 'none.fnt')}: no such file` });
  });
});
