// The page in a real headless browser beside the native programs of the default build: the same
// icon folders through the page's own controls and through bmpzarn and zarnfont, each result
// compared (fonts byte for byte, verdicts, the account, the screen's pixels against the cells a
// native run showed at a pseudo-terminal).
//   BMPZARN_PAGE_PICTURE=FILE   also writes a picture of the page, as the README shows it
import assert from 'node:assert/strict';
import { cpSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { unzipSync } from 'fflate';

import { andWait, canvasPixels, launchBrowser, linkBytes, openPage, text } from './support/browser.mjs';
import { copySample, drawnIcon, iconBmp, imageMagickPicture, pillowPicture, writeDrawnIcon } from './support/icons.mjs';
import { readFonts, requireNativePrograms, root, runAtTerminal, runPiped, runZarnfont } from './support/native.mjs';
import { kHeight, kWidth, screenMismatches } from './support/screen-cells.mjs';

const pageUrl = pathToFileURL(join(root, 'build-web', 'bmpzarn.html')).href;
// The folder the page converts in, in its own filesystem: native paths are named as it names them.
const pageFolder = '/work/icons';

let browser;
const scratch = mkdtempSync(join(tmpdir(), 'bmpzarn-page-test-'));
before(async () => {
  requireNativePrograms();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  rmSync(scratch, { recursive: true, force: true });
});

function newDir(name) {
  const dir = join(scratch, `${name.replace(/\W+/g, '-')}-${Math.random().toString(36).slice(2, 8)}`);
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
  assert.equal(Buffer.compare(Buffer.from(actual), Buffer.from(expected)), 0, `${what}: the bytes differ`);
}

async function screenNow(page) {
  return canvasPixels(page, '#screen', kWidth, kHeight);
}

function assertScreen(pixels, cells, columns, what) {
  const mismatches = screenMismatches(pixels, cells, columns);
  assert.deepEqual(mismatches.slice(0, 8), [], `${what}: ${mismatches.length} cells differ`);
}

// Each frame the page lets the user step through: its pixels and whether the run waited there.
async function pageFrames(page) {
  await page.click('#frame-first');
  const frames = [];
  for (;;) {
    const index = await page.$eval('#frame-index', (e) => ({ text: e.textContent, waited: e.dataset.waited === 'true' }));
    const [at, count] = index.text.split('/').map((n) => Number.parseInt(n, 10));
    frames.push({ pixels: await screenNow(page), waited: index.waited });
    if (at >= count) return frames;
    await page.click('#frame-next');
  }
}

// The folders: files written into dir as the user has them. `pictures` go through prepare
// (the page's lit and fit choices, natively `zarnfont prepare`); the rest are taken as they are.
const folders = [
  { name: 'no icons', files() {} },
  { name: 'one icon', files: (dir) => writeDrawnIcon(dir, 'only.bmp', 3) },
  {
    name: 'twelve icons',
    files: (dir) => {
      for (let n = 0; n < 12; n++) writeDrawnIcon(dir, `icon${String(n + 1).padStart(2, '0')}.bmp`, n);
    },
  },
  {
    name: 'thirteen icons: the run stops, no font',
    files: (dir) => {
      for (let n = 0; n < 13; n++) writeDrawnIcon(dir, `icon${String(n + 1).padStart(2, '0')}.bmp`, n);
    },
  },
  {
    name: 'refusals between good icons',
    files: (dir) => {
      copySample(dir, 'circle.bmp');
      copySample(dir, 'sixteen-colours.bmp'); // four bits a pixel
      writeFileSync(join(dir, 'empty.bmp'), new Uint8Array(0));
      copySample(dir, 'smile.bmp');
      imageMagickPicture(join(dir, 'photo.png'));
      cpSync(join(dir, 'photo.png'), join(dir, 'png-inside.bmp')); // no BMP at all
      rmSync(join(dir, 'photo.png'));
      copySample(dir, 'triangle.bmp');
    },
  },
  {
    name: 'aliases: names that map to one DOS name',
    files: (dir) => {
      writeDrawnIcon(dir, 'my favourite.bmp', 1);
      writeDrawnIcon(dir, 'my favourite 2.bmp', 2);
      writeDrawnIcon(dir, 'a.bmp', 4);
      writeDrawnIcon(dir, 'A.BMP', 5);
      writeDrawnIcon(dir, 'x.y.bmp', 6);
    },
  },
  {
    name: 'pictures prepared with the default choices',
    pictures: ['drawing.png', 'sketch.jpg', 'doodle.gif'],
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
    pictures: ['drawing.png', 'sketch.png'],
    files: (dir) => {
      imageMagickPicture(join(dir, 'drawing.png'), '200x150');
      pillowPicture(join(dir, 'sketch.png'));
    },
  },
];

// The folder as bmpzarn sees it natively: the icons copied, the pictures prepared.
function nativeFolder(source, folder) {
  const dir = newDir('native');
  for (const name of readdirSync(source)) {
    if (!(folder.pictures ?? []).includes(name)) cpSync(join(source, name), join(dir, name));
  }
  if (folder.pictures) {
    const prepared = runZarnfont(
      ['prepare', '--lit', folder.lit ?? 'dark', '--fit', folder.fit ?? 'scale', '--into', dir, ...folder.pictures],
      source,
    );
    assert.equal(prepared.status, 0, prepared.stderr);
  }
  return dir;
}

async function pickFiles(page, source, folder) {
  if (folder.lit) await page.select('#prepare-lit', folder.lit);
  if (folder.fit) await page.select('#prepare-fit', folder.fit);
  const names = readdirSync(source);
  if (names.length === 0) return;
  const input = await page.$('#icon-files');
  await andWait(page, () => input.uploadFile(...names.map((name) => join(source, name))));
}

async function pageFonts(page) {
  return { 'ZarnBig.fnt': await linkBytes(page, '#download-big'), 'ZarnSmal.fnt': await linkBytes(page, '#download-small') };
}

function assertFonts(pageFonts, nativeFonts, what) {
  for (const name of ['ZarnBig.fnt', 'ZarnSmal.fnt']) {
    if (nativeFonts[name]) sameBytes(pageFonts[name], nativeFonts[name], `${what}: ${name}`);
    else assert.equal(pageFonts[name], null, `${what}: ${name} offered, natively none written`);
  }
}

describe('convert: a folder through the page and through bmpzarn', () => {
  for (const folder of folders) {
    test(folder.name, async () => {
      const source = newDir('source');
      folder.files(source);
      const nativeDir = nativeFolder(source, folder);
      const check = runZarnfont(['check'], nativeDir);
      const atTerminal = runAtTerminal(nativeDir);
      const nativeTerminalFonts = atTerminal.fonts;
      for (const name of Object.keys(nativeTerminalFonts)) rmSync(join(nativeDir, name));
      const piped = runPiped(nativeDir);

      const page = await openPage(browser, pageUrl);
      await pickFiles(page, source, folder);
      if (readdirSync(source).length === 0) await andWait(page, () => page.click('#convert'));

      assert.equal(await text(page, '#verdicts'), check.stdout.toString('utf8').replaceAll(nativeDir, pageFolder));
      assert.equal(await page.$eval('#run-status', (e) => Number(e.dataset.status)), atTerminal.status);
      assert.equal(await text(page, '#account'), plainAccount(atTerminal.account, nativeDir));
      assertFonts(await pageFonts(page), nativeTerminalFonts, 'at the terminal');

      // The screen: each frame where the run waited, and the last, as the terminal showed them.
      const frames = await pageFrames(page);
      const waited = frames.filter((frame) => frame.waited);
      assert.equal(waited.length, atTerminal.waits.length, 'frames where the run waited for a key');
      waited.forEach((frame, i) => assertScreen(frame.pixels, atTerminal.waits[i], atTerminal.columns, `wait ${i + 1}`));
      if (atTerminal.last) assertScreen(frames.at(-1).pixels, atTerminal.last, atTerminal.columns, 'the last frame');

      await andWait(page, () => page.click('#pipe-run'));
      assert.equal(await page.$eval('#run-status', (e) => Number(e.dataset.status)), piped.status);
      assert.equal(await text(page, '#account'), piped.stderr.replaceAll(nativeDir, pageFolder));
      assertFonts(await pageFonts(page), piped.fonts, 'piped');

      assert.deepEqual(page.problems, []);
      assert.deepEqual(page.requests.filter((url) => !/^(file|blob|data):/.test(url)), [], 'requests that leave the file');
      await page.close();
    });
  }
});
