// The page in real headless browsers, Chromium and Firefox side by side, beside the native
// programs of the default build: the same icon folders through the page's own controls and
// through bmpzarn and zarnfont, each result compared (fonts byte for byte, verdicts, the account,
// the screen's pixels against the cells a native run showed at a pseudo-terminal). Each case's
// native runs are made once, and each browser's page is held against them in a subtest of its own.
//   BMPZARN_BROWSER=firefox     drives Firefox alone (or chromium; $FIREFOX, $CHROMIUM: which)
//   BMPZARN_PAGE_PICTURE=FILE   also writes a picture of the page, as the README shows it
import assert from 'node:assert/strict';
import {
  cpSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  renameSync,
  rmSync,
  writeFileSync,
} from 'node:fs';
import { spawnSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { unzipSync } from 'fflate';

import {
  andWait,
  browserNames,
  canvasesPixels,
  clickOn,
  evalOn,
  focusOn,
  launchBrowser,
  linkBytes,
  litBytes,
  linksBytes,
  openPage,
  selectIn,
  servePage,
  shownPixels,
  text,
} from './support/browser.mjs';
import {
  copySample,
  iconBmp,
  imageMagickPicture,
  pillowPicture,
  tool,
  writeDrawnIcon,
} from './support/icons.mjs';
import {
  python,
  requireNativePrograms,
  root,
  runAtTerminal,
  runPiped,
  runZarnfont,
  showSlots,
} from './support/native.mjs';
import { kHeight, kWidth, screenMismatches } from './support/screen-cells.mjs';

const pageUrl = pathToFileURL(join(root, 'build-web', 'bmpzarn.html')).href;
// The folder the page converts in, in its own filesystem: native paths are named as it names them.
const pageFolder = '/work/icons';

const browsers = {};
const scratch = mkdtempSync(join(tmpdir(), 'bmpzarn-page-test-'));
before(async () => {
  requireNativePrograms();
  await Promise.all(browserNames().map(async (name) => (browsers[name] = await launchBrowser(name))));
});
after(async () => {
  await Promise.all(Object.values(browsers).map((browser) => browser.close()));
  rmSync(scratch, { recursive: true, force: true });
});

// check(browser, name) in each browser at once, each a subtest of t (a test made with
// { concurrency: true }).
function inEachBrowser(t, check) {
  return Promise.all(browserNames().map((name) => t.test(name, () => check(browsers[name], name))));
}

function newDir(name) {
  const unique = Math.random().toString(36).slice(2, 8);
  const dir = join(scratch, `${name.replace(/\W+/g, '-')}-${unique}`);
  mkdirSync(dir);
  return dir;
}

// What the user's screen shows of a run once it is over, without the window title's restore and
// other control sequences, in lines ending in \n, the native folder named as the page's.
function plainAccount(bytes, nativeDir) {
  return bytes
    .replace(/\x1b\[[0-9;?]*[@-~]/g, '')
    .replace(/\r\n/g, '\n')
    .replaceAll(nativeDir, pageFolder);
}

function sameBytes(actual, expected, what) {
  assert.ok(actual, `${what}: the page offers none`);
  const order = Buffer.compare(Buffer.from(actual), Buffer.from(expected));
  assert.equal(order, 0, `${what}: the bytes differ`);
}

const numbered = (n) => `icon${String(n + 1).padStart(2, '0')}.bmp`;

// Whether a request the page made stays with the page: its own file and blobs, or served, the
// page from its server (and the favicon the browser itself asks that server for).
function ownRequest(url, server) {
  if (/^(file|blob|data):/.test(url)) return true;
  const { origin, pathname } = new URL(url);
  return Boolean(server) && origin === new URL(server.url).origin && ['/bmpzarn.html', '/favicon.ico'].includes(pathname);
}

function runStatus(page) {
  return evalOn(page, '#run-status', (status) => Number(status.dataset.status));
}

async function screenNow(page) {
  const [screen] = await canvasesPixels(page, '#screen');
  assert.deepEqual([screen.width, screen.height], [kWidth, kHeight], 'the screen canvas');
  return screen.pixels;
}

function assertScreen(pixels, cells, columns, what) {
  const mismatches = screenMismatches(pixels, cells, columns);
  assert.deepEqual(mismatches.slice(0, 8), [], `${what}: ${mismatches.length} cells differ`);
}

// Each frame the page lets the user step through: whether the run waited there, and the pixels
// of those frames and of the last (the ones held against the terminal's screens).
// First and Last are clicked as a user clicks them; the steps between, many in some runs, are
// the Next button's own clicks in the page, all read in one call.
async function pageFrames(page) {
  await clickOn(page, '#frame-first');
  const frames = await page.evaluate(() => {
    const frames = [];
    for (;;) {
      const index = document.querySelector('#frame-index');
      const screen = document.querySelector('#screen');
      const [at, count] = index.textContent.split('/').map((n) => Number.parseInt(n, 10));
      const waited = index.dataset.waited === 'true';
      const size = [screen.width, screen.height];
      const pixels = waited || at >= count ? window.testCanvasLit(screen) : null;
      frames.push({ index: index.textContent, waited, size, pixels });
      if (at >= count) return frames;
      document.querySelector('#frame-next').click();
    }
  });
  await clickOn(page, '#frame-last');
  assert.equal(await text(page, '#frame-index'), frames.at(-1).index, 'Last goes to the last frame');
  // And by keyboard on the screen: Home, an arrow, End.
  const count = Number.parseInt(frames.at(-1).index.split('/')[1], 10);
  await focusOn(page, '#screen');
  for (const [key, at] of [['Home', 1], ['ArrowRight', Math.min(2, count)], ['End', count]]) {
    await page.keyboard.press(key);
    assert.equal(await text(page, '#frame-index'), count ? `${at} / ${count}` : '0 / 0', key);
  }
  return frames.map(({ waited, size, pixels }) => {
    assert.deepEqual(size, [kWidth, kHeight], 'the screen canvas');
    return { waited, pixels: pixels && litBytes(pixels) };
  });
}

// The folders: files written into dir as the user has them, picked at once (`files`) or in turns
// (`picks`). Files not named *.bmp are pictures and go through prepare (the page's lit and fit
// choices, natively `zarnfont prepare`); the icons are taken as they are.
const folders = [
  { name: 'no icons', files() {} },
  { name: 'one icon', files: (dir) => writeDrawnIcon(dir, 'only.bmp', 3) },
  {
    name: 'twelve icons, the page served on 127.0.0.1',
    served: true,
    files: (dir) => {
      for (let n = 0; n < 12; n++) writeDrawnIcon(dir, numbered(n), n);
    },
  },
  {
    name: 'thirteen icons: the run stops, no font',
    files: (dir) => {
      for (let n = 0; n < 13; n++) writeDrawnIcon(dir, numbered(n), n);
    },
  },
  {
    name: 'the samples (one refused), as the README shows them',
    picture: true,
    files: (dir) => {
      for (const sample of readdirSync(join(root, 'examples', 'icons'))) copySample(dir, sample);
    },
  },
  {
    name: 'refusals between good icons',
    files: (dir) => {
      copySample(dir, 'circle.bmp');
      copySample(dir, 'sixteen-colours.bmp', 'four-bits.bmp');
      writeFileSync(join(dir, 'empty.bmp'), new Uint8Array(0));
      copySample(dir, 'smile.bmp');
      imageMagickPicture(join(dir, 'png-inside.bmp.png'));
      renameSync(join(dir, 'png-inside.bmp.png'), join(dir, 'png-inside.bmp')); // no BMP at all
      copySample(dir, 'triangle.bmp');
    },
  },
  {
    name: 'aliases: names that map to one DOS name, and their order',
    files: (dir) => {
      const names = ['my favourite.bmp', 'my favourite 2.bmp', 'a.bmp', 'A.BMP', 'A1.bmp', 'A-1.bmp'];
      [...names, '.hidden.Bmp', 'café.bmp'].forEach((name, n) => writeDrawnIcon(dir, name, n));
    },
  },
  {
    name: 'pictures prepared with the default choices, dropped onto the page',
    byDrop: true,
    files: (dir) => {
      imageMagickPicture(join(dir, 'drawing.png'));
      pillowPicture(join(dir, 'sketch.jpg'));
      pillowPicture(join(dir, 'doodle.gif'));
      copySample(dir, 'diamond.bmp');
    },
  },
  {
    name: 'pictures prepared light-lit and cropped',
    lit: 'light',
    fit: 'crop',
    files: (dir) => {
      imageMagickPicture(join(dir, 'drawing.png'), '200x150');
      pillowPicture(join(dir, 'sketch.png'));
    },
  },
  {
    name: 'pictures padded: one too large for that and one cut short are refused',
    fit: 'pad',
    prepareRefuses: true,
    files: (dir) => {
      imageMagickPicture(join(dir, 'large.png'), '120x90');
      imageMagickPicture(join(dir, 'small.png'), '60x50');
      writeFileSync(join(dir, 'cut.png'), readFileSync(join(dir, 'small.png')).subarray(0, 60));
      copySample(dir, 'cross.bmp');
    },
  },
  {
    name: 'a picture cut into a grid of icons, dark below a lower share',
    threshold: '30',
    sheet: '2x2',
    files: (dir) => {
      tool('convert', ['-size', '128x144', 'gradient:white-black', '-fill', 'gray(40%)',
        '-draw', 'circle 32,36 32,10', '-draw', 'rectangle 70,80 120,140', join(dir, 'sheet.png')]);
    },
  },
  {
    name: 'a second pick adds to the folder, and a file of the same name replaces',
    picks: [
      (dir) => {
        writeDrawnIcon(dir, 'a.bmp', 1);
        writeDrawnIcon(dir, 'b.bmp', 2);
        pillowPicture(join(dir, 'p.png'));
      },
      (dir) => {
        writeDrawnIcon(dir, 'a.bmp', 9);
        imageMagickPicture(join(dir, 'p.jpg'));
        writeDrawnIcon(dir, 'c.bmp', 3);
      },
    ],
  },
];

const isIcon = (name) => name.toLowerCase().endsWith('.bmp');

// The folder's picks, each written into a directory of its own.
function pickDirs(folder) {
  return (folder.picks ?? [folder.files]).map((write) => {
    const dir = newDir('source');
    write(dir);
    return dir;
  });
}

// The folder as bmpzarn sees it natively, pick after pick: the icons copied, the pictures
// prepared, each replacing a file of its name.
function nativeFolder(sources, folder) {
  const dir = newDir('native');
  for (const source of sources) {
    const names = readdirSync(source);
    for (const name of names.filter(isIcon)) cpSync(join(source, name), join(dir, name));
    const pictures = names.filter((name) => !isIcon(name));
    if (pictures.length) {
      const choices = ['--lit', folder.lit ?? 'dark', '--fit', folder.fit ?? 'scale'];
      if (folder.threshold) choices.push('--threshold', folder.threshold);
      if (folder.sheet) choices.push('--sheet', folder.sheet);
      const args = ['prepare', '--force', ...choices, '--into', dir, '--', ...pictures];
      const prepared = runZarnfont(args, source);
      assert.equal(prepared.status, folder.prepareRefuses ? 1 : 0, prepared.stderr);
    }
  }
  return dir;
}

// The files of source given to the page, by its file input or dropped onto its drop zone.
async function pickFiles(page, source, folder) {
  if (folder.lit) await selectIn(page, '#prepare-lit', folder.lit);
  if (folder.fit) await selectIn(page, '#prepare-fit', folder.fit);
  for (const [selector, value] of [['#prepare-threshold', folder.threshold], ['#prepare-sheet', folder.sheet]]) {
    if (value === undefined) continue;
    await focusOn(page, selector);
    await page.keyboard.down('Control');
    await page.keyboard.press('a');
    await page.keyboard.up('Control');
    await page.keyboard.type(value);
  }
  const names = readdirSync(source);
  if (names.length === 0) return;
  if (folder.byDrop) {
    const files = names.map((name) => [name, readFileSync(join(source, name)).toString('base64')]);
    await andWait(page, () =>
      evalOn(
        page,
        '#icon-drop',
        (zone, files) => {
          const transfer = new DataTransfer();
          for (const [name, base64] of files) {
            const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
            transfer.items.add(new File([bytes], name));
          }
          const drop = { dataTransfer: transfer, bubbles: true, cancelable: true };
          zone.dispatchEvent(new DragEvent('drop', drop));
        },
        files,
      ),
    );
    return;
  }
  const input = await page.$('#icon-files');
  await andWait(page, () => input.uploadFile(...names.map((name) => join(source, name))));
}

// The fonts the page offers, by the name each link downloads as.
function pageFonts(page) {
  return linksBytes(page, '#download-big, #download-small');
}

function assertFonts(pageFonts, nativeFonts, what) {
  assert.deepEqual(Object.keys(pageFonts).sort(), Object.keys(nativeFonts).sort(), `${what}: fonts offered`);
  for (const [name, bytes] of Object.entries(nativeFonts)) sameBytes(pageFonts[name], bytes, `${what}: ${name}`);
}

// The native side of a folder's case: the folder as bmpzarn sees it, zarnfont check's verdicts,
// and bmpzarn at a terminal and then piped (the terminal run's fonts put aside in between).
async function nativeConvert(folder) {
  const sources = pickDirs(folder);
  const nativeDir = nativeFolder(sources, folder);
  const check = runZarnfont(['check'], nativeDir);
  const atTerminal = await runAtTerminal(nativeDir);
  for (const name of Object.keys(atTerminal.fonts)) rmSync(join(nativeDir, name));
  const piped = runPiped(nativeDir);
  return { sources, nativeDir, check, atTerminal, piped };
}

// The folder through the page in browser (named name), held against its native runs.
async function convertInPage(browser, name, folder, native) {
  const server = folder.served ? await servePage(join(root, 'build-web', 'bmpzarn.html')) : null;
  try {
    await convertInOpenPage(await openPage(browser, server ? server.url : pageUrl), name, folder, native, server);
  } finally {
    await server?.close();
  }
}

// The checks of convertInPage, on the page it opened (from server, when the case is served).
async function convertInOpenPage(page, name, folder, { sources, nativeDir, check, atTerminal, piped }, server) {
  for (const source of sources) await pickFiles(page, source, folder);
  if (readdirSync(nativeDir).length === 0) await andWait(page, () => clickOn(page, '#convert'));

  const verdicts = check.stdout.toString('utf8').replaceAll(nativeDir, pageFolder);
  assert.equal(await text(page, '#verdicts'), verdicts);
  assert.equal(await text(page, '#check-errors'), check.stderr.replaceAll(nativeDir, pageFolder));
  assert.equal(await runStatus(page), atTerminal.status);
  assert.equal(await text(page, '#account'), plainAccount(atTerminal.account, nativeDir));
  assertFonts(await pageFonts(page), atTerminal.fonts, 'at the terminal');

  if (folder.picture && name === 'chromium' && process.env.BMPZARN_PAGE_PICTURE) {
    // The page as the run left it, from its top down to the slots: the check, the screen, the
    // account, the downloads.
    // In a window taller than the page, so that all of it is drawn as it is shown.
    await page.setViewport({ width: 1000, height: 4000 });
    const painted = () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
    await page.evaluate(painted);
    const bottom = await evalOn(page, '#slots', (slots) => slots.getBoundingClientRect().bottom);
    const clip = { x: 0, y: 0, width: 1000, height: Math.ceil(bottom + 16) };
    await page.screenshot({ path: process.env.BMPZARN_PAGE_PICTURE, clip });
  }
  // The screen: each frame where the run waited, and the last, as the terminal showed them.
  const frames = await pageFrames(page);
  const waited = frames.filter((frame) => frame.waited);
  assert.equal(waited.length, atTerminal.waits.length, 'frames where the run waited for a key');
  const { columns } = atTerminal;
  waited.forEach((frame, i) => assertScreen(frame.pixels, atTerminal.waits[i], columns, `wait ${i + 1}`));
  if (atTerminal.last) assertScreen(frames.at(-1).pixels, atTerminal.last, columns, 'the last frame');

  await andWait(page, () => clickOn(page, '#pipe-run'));
  assert.equal(await runStatus(page), piped.status);
  assert.equal(await text(page, '#account'), piped.stderr.replaceAll(nativeDir, pageFolder));
  assertFonts(await pageFonts(page), piped.fonts, 'piped');
  sameBytes(await linkBytes(page, '#download-output'), piped.stdout, 'piped standard output');

  assert.deepEqual(page.problems, []);
  const away = page.requests.filter((url) => !ownRequest(url, server));
  assert.deepEqual(away, [], 'requests for anything but the page itself');
}

describe('convert: a folder through the page and through bmpzarn', () => {
  // Every folder's native runs start at once: a run at the terminal mostly waits for its
  // output to be quiet before each key, and these waits pass side by side.
  let natives;
  before(() => {
    natives = folders.map((folder) => {
      const native = nativeConvert(folder);
      native.catch(() => {}); // a failure is its own test's
      return native;
    });
  });
  folders.forEach((folder, index) => {
    test(folder.name, { concurrency: true }, async (t) => {
      const native = await natives[index];
      await inEachBrowser(t, (browser, name) => convertInPage(browser, name, folder, native));
    });
  });
});

// Digest of what a PNG shows, whichever encoder wrote it.
function pngPixels(path) {
  const script = join(root, 'scripts', 'png-pixels.py');
  const run = spawnSync(python, [script, path], { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  return run.stdout;
}

// A pair of font files from a native run of the samples at a terminal (the refused sample's slot
// holds the message's pixels), and files zarnfont refuses.
async function fontDir() {
  const dir = newDir('fonts');
  for (const sample of readdirSync(join(root, 'examples', 'icons'))) copySample(dir, sample);
  await runAtTerminal(dir);
  for (const name of readdirSync(dir)) if (!name.endsWith('.fnt')) rmSync(join(dir, name));
  writeFileSync(join(dir, 'cut.fnt'), readFileSync(join(dir, 'ZarnBig.fnt')).subarray(0, 700));
  writeFileSync(join(dir, 'notes.txt'), 'no font\n');
  return dir;
}

const fontCases = [
  { name: 'both tables', files: ['ZarnBig.fnt', 'ZarnSmal.fnt'] },
  { name: 'the big table alone', files: ['ZarnBig.fnt'] },
  { name: 'the small table alone', files: ['ZarnSmal.fnt'] },
  { name: 'a font cut short', files: ['cut.fnt'] },
  { name: 'a file that is no font, beside a good one', files: ['notes.txt', 'ZarnSmal.fnt'] },
];

// What zarnfont says and writes of a case's files: info, the slots show draws, the icons
// extract writes of the big table, and what export's sheet shows at a scale and aspect (made
// once for the browsers that ask).
function nativeInspect(dir, files) {
  const info = runZarnfont(['info', ...files], dir);
  const good = files.filter((name) => name.startsWith('Zarn'));
  const slots = good.length ? showSlots(dir, good) : {};
  let extracted = null;
  if (good.includes('ZarnBig.fnt')) {
    extracted = newDir('extracted');
    const extract = runZarnfont(['extract', '--into', extracted, 'ZarnBig.fnt'], dir);
    assert.equal(extract.status, 0, extract.stderr);
  }
  const sheets = new Map();
  const sheetPixels = (scale, aspect) => {
    const key = `${scale} ${aspect}`;
    if (!sheets.has(key)) {
      const sheet = join(newDir('sheet'), 'sheet.png');
      const args = ['export', '--png', sheet, '--scale', scale, '--aspect', aspect, '--', ...good];
      const exported = runZarnfont(args, dir);
      assert.equal(exported.status, 0, exported.stderr);
      sheets.set(key, pngPixels(sheet));
    }
    return sheets.get(key);
  };
  return { info, good, slots, extracted, sheetPixels };
}

// The files through the page's Inspect in browser, held against zarnfont's.
async function inspectInPage(browser, dir, files, { info, good, slots, extracted, sheetPixels }) {
  const page = await openPage(browser, pageUrl);
  const input = await page.$('#font-files');
  await andWait(page, () => input.uploadFile(...files.map((name) => join(dir, name))));

  assert.equal(await text(page, '#info'), info.stdout.toString('utf8'));
  assert.equal(await text(page, '#info-errors'), info.stderr);

  const shown = await canvasesPixels(page, '#font-slots canvas.slot');
  assert.equal(shown.length, 12 * good.length, 'slots shown');
  for (const [name, fileSlots] of Object.entries(slots)) {
    const font = name === 'ZarnBig.fnt' ? 'big' : 'small';
    const height = font === 'big' ? 72 : 36;
    for (const [slot, pixels] of Object.entries(fileSlots)) {
      const canvas = shown.find(({ data }) => data.font === font && data.slot === slot);
      assert.deepEqual([canvas.width, canvas.height], [64, height], `${name} slot ${slot}'s size`);
      assert.deepEqual(canvas.pixels, pixels ?? new Uint8Array(64 * height), `${name} slot ${slot}`);
    }
  }

  if (extracted) {
    const names = readdirSync(extracted).sort();
    const links = await linksBytes(page, '#extract-links a[download]');
    assert.deepEqual(Object.keys(links).sort(), names);
    assert.equal(await evalOn(page, '#extract-zip', (link) => link.download), 'ZarnBig-icons.zip');
    const zip = unzipSync(await linkBytes(page, '#extract-zip'));
    assert.deepEqual(Object.keys(zip).sort(), names);
    for (const name of names) {
      const expected = readFileSync(join(extracted, name));
      sameBytes(links[name], expected, name);
      sameBytes(zip[name], expected, `${name} in the zip`);
    }
  }

  if (good.length) {
    // The sheet as export writes it with the choices the page starts with.
    const scale = await evalOn(page, '#sheet-scale', (select) => select.value);
    const aspect = await evalOn(page, '#sheet-aspect', (select) => select.value);
    const pagePng = join(newDir('page-sheet'), 'sheet.png');
    const sheetName = `${good[0].replace(/\.fnt$/, '')}.png`;
    assert.equal(await evalOn(page, '#sheet-png', (link) => link.download), sheetName);
    writeFileSync(pagePng, await linkBytes(page, '#sheet-png'));
    assert.equal(pngPixels(pagePng), sheetPixels(scale, aspect));
  }
  assert.deepEqual(page.problems, []);
}

describe('inspect: font files through the page and through zarnfont', () => {
  let dir;
  before(async () => {
    dir = await fontDir();
  });
  for (const { name, files } of fontCases) {
    test(name, { concurrency: true }, async (t) => {
      const native = nativeInspect(dir, files);
      await inEachBrowser(t, (browser) => inspectInPage(browser, dir, files, native));
    });
  }
});

// What the editor's steps make of an icon, as its controls say: the pencil lights and the
// eraser clears the cells clicked or dragged over, Space toggles the cursor's cell, invert,
// clear and the shifts (the row or column coming in unlit) change the whole icon, and each
// change is one step of undo and redo.
function editedPixels(start, steps) {
  let pixels = Uint8Array.from(start);
  const undo = [];
  const redo = [];
  let tool = 'pencil';
  const cursor = { x: 0, y: 0 };
  const change = (edit) => {
    undo.push(Uint8Array.from(pixels));
    redo.length = 0;
    edit(pixels);
  };
  const back = (from, to) => {
    if (from.length) {
      to.push(pixels);
      pixels = from.pop();
    }
  };
  const shifted = (dx, dy) => (p) => {
    const before = Uint8Array.from(p);
    for (let y = 0; y < 72; y++) {
      for (let x = 0; x < 64; x++) {
        const inside = x - dx >= 0 && x - dx < 64 && y - dy >= 0 && y - dy < 72;
        p[y * 64 + x] = inside ? before[(y - dy) * 64 + x - dx] : 0;
      }
    }
  };
  const actions = {
    'tool-pencil': () => (tool = 'pencil'),
    'tool-eraser': () => (tool = 'eraser'),
    'tool-invert': () => change((p) => p.forEach((v, i) => (p[i] = 1 - v))),
    'tool-clear': () => change((p) => p.fill(0)),
    'shift-up': () => change(shifted(0, -1)),
    'shift-down': () => change(shifted(0, 1)),
    'shift-left': () => change(shifted(-1, 0)),
    'shift-right': () => change(shifted(1, 0)),
    undo: () => back(undo, redo),
    redo: () => back(redo, undo),
  };
  const keys = {
    ArrowLeft: () => (cursor.x = Math.max(cursor.x - 1, 0)),
    ArrowRight: () => (cursor.x = Math.min(cursor.x + 1, 63)),
    ArrowUp: () => (cursor.y = Math.max(cursor.y - 1, 0)),
    ArrowDown: () => (cursor.y = Math.min(cursor.y + 1, 71)),
    ' ': () => change((p) => (p[cursor.y * 64 + cursor.x] ^= 1)),
    p: actions['tool-pencil'],
    e: actions['tool-eraser'],
    i: actions['tool-invert'],
    'Control+z': actions.undo,
    'Control+y': actions.redo,
    'Control+Shift+Z': actions.redo,
  };
  for (const [kind, ...args] of steps) {
    if (kind === 'button') actions[args[0]]();
    else if (kind === 'key') keys[args[0]]();
    else {
      // A click is a drag that stays on its cell; a drag here runs along a row or a column.
      const [x0, y0, x1 = x0, y1 = y0] = args;
      change((p) => {
        for (let y = Math.min(y0, y1); y <= Math.max(y0, y1); y++) {
          for (let x = Math.min(x0, x1); x <= Math.max(x0, x1); x++) {
            p[y * 64 + x] = tool === 'pencil' ? 1 : 0;
          }
        }
      });
      Object.assign(cursor, { x: x1, y: y1 });
    }
  }
  return pixels;
}

// The same steps through the editor's canvas, buttons and keys.
async function edit(page, steps) {
  const { box, width } = await evalOn(page, '#editor-canvas', (canvas) => {
    const { x, y } = canvas.getBoundingClientRect();
    return { box: { x, y }, width: canvas.width };
  });
  const cell = width / 64;
  const at = (x, y) => [box.x + x * cell + cell / 2, box.y + y * cell + cell / 2];
  for (const [kind, ...args] of steps) {
    if (kind === 'button') await clickOn(page, `#${args[0]}`);
    else if (kind === 'key') {
      await focusOn(page, '#editor-canvas');
      const keys = args[0].split('+');
      for (const key of keys.slice(0, -1)) await page.keyboard.down(key);
      await page.keyboard.press(keys.at(-1));
      for (const key of keys.slice(0, -1).reverse()) await page.keyboard.up(key);
    } else {
      const [x0, y0, x1 = x0, y1 = y0] = args;
      await page.mouse.move(...at(x0, y0));
      await page.mouse.down();
      if (kind === 'drag') await page.mouse.move(...at(x1, y1), { steps: 4 });
      await page.mouse.up();
    }
  }
}

// The lit pixels of a one-bit icon BMP (rows bottom first from byte 62).
function bmpPixels(bytes) {
  const pixels = new Uint8Array(64 * 72);
  for (let y = 0; y < 72; y++) {
    for (let x = 0; x < 64; x++) {
      pixels[y * 64 + x] = (bytes[62 + (71 - y) * 8 + (x >> 3)] >> (7 - (x & 7))) & 1;
    }
  }
  return pixels;
}

const editCases = [
  {
    name: 'by mouse: pencil, a drag, the eraser, invert, shifts, undo and redo',
    slot: 2,
    steps: [
      ['click', 3, 5],
      ['drag', 10, 20, 30, 20],
      ['drag', 40, 2, 40, 60],
      ['button', 'tool-eraser'],
      ['click', 0, 0],
      ['drag', 20, 20, 25, 20],
      ['button', 'tool-invert'],
      ['button', 'shift-right'],
      ['button', 'shift-down'],
      ['button', 'undo'],
      ['button', 'undo'],
      ['button', 'redo'],
      ['button', 'shift-up'],
      ['button', 'shift-left'],
      ['button', 'tool-pencil'],
      ['click', 63, 71],
    ],
  },
  {
    name: 'by keyboard, on the refused icon: the cursor, Space, tools by letter, undo and redo by Ctrl',
    slot: 1,
    byKeyboard: true,
    steps: [
      ['key', ' '],
      ['key', 'ArrowRight'],
      ['key', 'ArrowRight'],
      ['key', 'ArrowDown'],
      ['key', ' '],
      ['key', 'ArrowLeft'],
      ['key', 'ArrowUp'],
      ['key', 'ArrowUp'],
      ['key', ' '],
      ['key', 'i'],
      ['key', 'Control+z'],
      ['key', 'Control+z'],
      ['key', 'Control+y'],
      ['key', 'i'],
      ['key', 'e'],
      ['click', 5, 5],
      ['key', 'Control+Shift+Z'],
    ],
  },
  {
    name: 'cleared and drawn again, in the piped run',
    slot: 3,
    piped: true,
    steps: [
      ['button', 'tool-clear'],
      ['drag', 0, 36, 63, 36],
      ['drag', 32, 0, 32, 71],
      ['button', 'undo'],
      ['button', 'undo'],
      ['button', 'redo'],
    ],
  },
];

// The case's steps in the editor of browser's page, on an icon of source; the edited icons
// then go through bmpzarn natively.
async function editInPage(browser, source, editCase) {
  const page = await openPage(browser, pageUrl);
  if (editCase.piped) await clickOn(page, '#pipe-run');
  await pickFiles(page, source, {});
  const slotCanvas = `#slots canvas.slot[data-slot="${editCase.slot}"]`;
  const file = await evalOn(page, slotCanvas, (c) => c.dataset.file);
  if (editCase.byKeyboard) {
    await focusOn(page, slotCanvas);
    await andWait(page, () => page.keyboard.press('Enter'));
  } else {
    await andWait(page, () => clickOn(page, slotCanvas));
  }
  assert.equal(await evalOn(page, '#editor', (d) => d.open), true, 'the editor is open');
  await edit(page, editCase.steps);
  await andWait(page, () => clickOn(page, '#editor-apply'));

  assert.equal(await evalOn(page, '#download-icons', (link) => link.download), 'icons.zip');
  const zip = unzipSync(await linkBytes(page, '#download-icons'));
  assert.deepEqual(Object.keys(zip).sort(), readdirSync(source).sort());
  // The refused icon opens blank.
  const refused = file === 'a-refused.bmp';
  const landed = refused ? new Uint8Array(64 * 72) : bmpPixels(readFileSync(join(source, file)));
  assert.deepEqual(bmpPixels(zip[file]), editedPixels(landed, editCase.steps), 'the edited icon');

  // Written as prepare writes an icon: prepare of the same pixels (lit ones white in this
  // test's BMP) gives the same bytes.
  const drawn = newDir('drawn');
  writeFileSync(join(drawn, 'edited.bmp'), iconBmp(bmpPixels(zip[file])));
  const prepared = newDir('prepared');
  const prepare = runZarnfont(['prepare', '--lit', 'light', '--into', prepared, 'edited.bmp'], drawn);
  assert.equal(prepare.status, 0, prepare.stderr);
  sameBytes(zip[file], readFileSync(join(prepared, 'edited.bmp')), 'the edited BMP');

  const nativeDir = newDir('edited');
  for (const [name, bytes] of Object.entries(zip)) writeFileSync(join(nativeDir, name), bytes);
  const native = editCase.piped ? runPiped(nativeDir) : await runAtTerminal(nativeDir);
  assert.equal(await runStatus(page), native.status);
  assertFonts(await pageFonts(page), native.fonts, 'after the edit');
  assert.deepEqual(page.problems, []);
}

describe('edit: the edited icons give the fonts bmpzarn writes from them', () => {
  for (const editCase of editCases) {
    test(editCase.name, { concurrency: true }, async (t) => {
      const source = newDir('edit-source');
      copySample(source, 'sixteen-colours.bmp', 'a-refused.bmp');
      writeDrawnIcon(source, 'b.bmp', 1);
      writeDrawnIcon(source, 'c.bmp', 7);
      await inEachBrowser(t, (browser) => editInPage(browser, source, editCase));
    });
  }
});

// The screen as the user sees it: each of its pixels a whole number of device pixels across and
// down (down 2.4 times across, rounded, with the screen's tall pixels), none of them smoothed.
describe('the screen at true pixels', () => {
  // Fractional ratios too: there a canvas's CSS size and place are fractions of a CSS pixel,
  // and a place a fraction of a device pixel off blends an edge column or draws one twice.
  const cases = [
    { deviceScaleFactor: 1, aspect: false },
    { deviceScaleFactor: 2, aspect: false },
    { deviceScaleFactor: 1, aspect: true },
    { deviceScaleFactor: 2, aspect: true },
    { deviceScaleFactor: 1.25, aspect: false },
    { deviceScaleFactor: 1.5, aspect: true },
    { deviceScaleFactor: 1.75, aspect: true },
    { deviceScaleFactor: 3, aspect: false },
  ];
  for (const { deviceScaleFactor, aspect } of cases) {
    const name = `${deviceScaleFactor} device pixels a CSS pixel, ${aspect ? 'tall' : 'square'} pixels`;
    test(name, { concurrency: true }, (t) => inEachBrowser(t, async (browser) => {
      const source = newDir('screen');
      for (const sample of readdirSync(join(root, 'examples', 'icons'))) copySample(source, sample);
      const viewport = { width: 1400, height: 1200, deviceScaleFactor };
      const page = await openPage(browser, pageUrl, viewport);
      await pickFiles(page, source, {});
      if (aspect) await clickOn(page, '#aspect');
      const pixels = await screenNow(page);
      const shown = await shownPixels(page, '#screen');
      const across = shown.width / kWidth;
      const down = shown.height / kHeight;
      assert.ok(Number.isInteger(across) && across >= 1, `${shown.width} device pixels for 640 across`);
      const tall = Math.max(1, Math.round(across * 2.4));
      assert.equal(down, aspect ? tall : across, `${shown.height} device pixels for 200 down`);
      let differ = 0;
      for (let y = 0; y < shown.height; y++) {
        for (let x = 0; x < shown.width; x++) {
          const pixel = pixels[Math.floor(y / down) * kWidth + Math.floor(x / across)];
          if (Number(shown.lit[y * shown.width + x]) !== pixel) differ++;
        }
      }
      assert.equal(differ, 0, 'device pixels that differ from their screen pixel');
    }));
  }
});
