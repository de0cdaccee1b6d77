// A headless browser for the page's tests: Debian's Chromium (or $CHROMIUM), or Firefox
// ($FIREFOX) through the same driver, a fresh profile each time, and nothing it may fetch.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import puppeteer from 'puppeteer-core';

function onPath(name) {
  try {
    return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
  } catch {
    return '';
  }
}

// Which browser the tests drive: BMPZARN_BROWSER=firefox for Firefox, else Chromium.
export function browserChoice() {
  if (process.env.BMPZARN_BROWSER === 'firefox') {
    const executablePath = process.env.FIREFOX || onPath('firefox-esr') || onPath('firefox');
    return { browser: 'firefox', executablePath };
  }
  return { browser: 'chrome', executablePath: process.env.CHROMIUM || onPath('chromium') };
}

export async function launchBrowser() {
  const choice = browserChoice();
  if (!choice.executablePath) throw new Error(`no ${choice.browser} found: run scripts/setup.sh web`);
  const profile = mkdtempSync(join(tmpdir(), 'bmpzarn-browser-'));
  const args =
    choice.browser === 'chrome'
      ? [
          '--disable-gpu',
          '--disable-background-networking',
          '--disable-component-update',
          '--disable-sync',
          '--no-first-run',
          // Chromium's sandbox cannot start as root; anyone else keeps it.
          ...(process.getuid() === 0 ? ['--no-sandbox'] : []),
        ]
      : [];
  const browser = await puppeteer.launch({
    browser: choice.browser,
    executablePath: choice.executablePath,
    headless: true,
    userDataDir: profile,
    args,
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// The page, opened from disk in a new tab (of the viewport given: width, height,
// deviceScaleFactor). Every request it makes is kept in page.requests.
export async function openPage(browser, url, viewport = null) {
  const page = await browser.newPage();
  if (viewport) await page.setViewport(viewport);
  page.requests = [];
  page.on('request', (request) => page.requests.push(request.url()));
  page.problems = [];
  page.on('pageerror', (error) => page.problems.push(String(error)));
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.state === 'ready', { timeout: 20000 });
  // Counts the times the page has finished a piece of work, so that a test can wait for the
  // work its own action started rather than see the ready state from before it.
  await page.evaluate(() => {
    window.testFinishedWork = 0;
    new MutationObserver((records) => {
      for (const record of records) if (record.oldValue === 'busy') window.testFinishedWork++;
    }).observe(document.body, {
      attributes: true,
      attributeFilter: ['data-state'],
      attributeOldValue: true,
    });
  });
  return page;
}

// Does action (an async function) and waits until the work it started is done.
export async function andWait(page, action) {
  const before = await page.evaluate(() => window.testFinishedWork);
  await action();
  await page.waitForFunction(
    (count) => window.testFinishedWork > count && document.body.dataset.state === 'ready',
    { timeout: 30000 },
    before,
  );
}

export function text(page, selector) {
  return page.$eval(selector, (element) => element.textContent);
}

// The bytes each download link matching selector offers (read from its blob, not clicked), in
// one call: {name it downloads as: bytes}.
export async function linksBytes(page, selector) {
  const links = await page.$$eval(selector, async (all) => {
    const offered = [];
    for (const link of all) {
      if (!link.getAttribute('href')) continue;
      const buffer = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
      let text = '';
      for (let at = 0; at < buffer.length; at += 4096) {
        text += String.fromCharCode(...buffer.subarray(at, at + 4096));
      }
      offered.push([link.download, btoa(text)]);
    }
    return offered;
  });
  return Object.fromEntries(links.map(([name, base64]) => [name, new Uint8Array(Buffer.from(base64, 'base64'))]));
}

// The bytes the one download link of selector offers, or null without one.
export async function linkBytes(page, selector) {
  const [bytes] = Object.values(await linksBytes(page, selector));
  return bytes ?? null;
}

// What each canvas matching selector holds, in one call: {width, height, data (its dataset),
// pixels: one byte a pixel, 1 lit} (the page draws lit pixels white and unlit ones black).
export async function canvasesPixels(page, selector) {
  const canvases = await page.$$eval(selector, (all) =>
    all.map((canvas) => {
      const image = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      // As one string of 0s and 1s: a long array is slow to hand over from some browsers.
      const pixels = new Array(canvas.width * canvas.height);
      for (let at = 0; at < pixels.length; at++) {
        pixels[at] = image[4 * at] + image[4 * at + 1] + image[4 * at + 2] > 382 ? '1' : '0';
      }
      const { width, height } = canvas;
      return { width, height, data: { ...canvas.dataset }, pixels: pixels.join('') };
    }),
  );
  return canvases.map((canvas) => ({
    ...canvas,
    pixels: Uint8Array.from(canvas.pixels, (c) => (c === '1' ? 1 : 0)),
  }));
}

// The device pixels the browser shows of a canvas drawn in black and white, from a screenshot of
// it and a few pixels around: {width, height, lit}, the part that is pure black or white (the
// canvas as it lands on the display, whatever fraction of a pixel its box starts at), lit a
// string of one character a device pixel ('1' for white).
export async function shownPixels(page, selector) {
  const element = await page.$(selector);
  const box = await element.boundingBox();
  const margin = 4;
  const png = await element.screenshot({
    encoding: 'base64',
    clip: { x: -margin, y: -margin, width: box.width + 2 * margin, height: box.height + 2 * margin },
  });
  const viewer = await page.browser().newPage();
  try {
    return await viewer.evaluate(async (png) => {
      const image = new Image();
      image.src = `data:image/png;base64,${png}`;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.naturalWidth;
      canvas.height = image.naturalHeight;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
      const kind = (x, y) => {
        const at = 4 * (y * canvas.width + x);
        const sum = data[at] + data[at + 1] + data[at + 2];
        return sum === 0 ? '0' : sum === 765 ? '1' : '';
      };
      // The box of the pure black pixels: the screen's unlit ones reach each of its edges.
      let [left, top, right, bottom] = [canvas.width, canvas.height, -1, -1];
      for (let y = 0; y < canvas.height; y++) {
        for (let x = 0; x < canvas.width; x++) {
          if (kind(x, y) === '0') {
            left = Math.min(left, x);
            right = Math.max(right, x);
            top = Math.min(top, y);
            bottom = Math.max(bottom, y);
          }
        }
      }
      const lit = [];
      for (let y = top; y <= bottom; y++) for (let x = left; x <= right; x++) lit.push(kind(x, y) || '?');
      return { width: right - left + 1, height: bottom - top + 1, lit: lit.join('') };
    }, png);
  } finally {
    await viewer.close();
  }
}

// The page served over HTTP on 127.0.0.1 (a port of the system's choosing), as a web server
// would hand it out: { url, close }. Only the one file is there.
export async function servePage(path) {
  const { createServer } = await import('node:http');
  const { readFileSync } = await import('node:fs');
  const server = createServer((request, response) => {
    if (request.url !== '/bmpzarn.html') {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': 'text/html; charset=utf-8' }).end(readFileSync(path));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/bmpzarn.html`,
    close: () =>
      new Promise((resolve) => {
        server.close(resolve);
        server.closeAllConnections(); // the browser keeps its connection open
      }),
  };
}
