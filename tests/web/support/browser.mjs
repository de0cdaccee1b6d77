// Headless browsers for the page's tests, each with a fresh profile and nothing it may fetch,
// and the calls the tests make into the page.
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

// The browsers the page is tried in, side by side: Chromium and Firefox, or the one that
// BMPZARN_BROWSER names (chromium or firefox).
export function browserNames() {
  const chosen = process.env.BMPZARN_BROWSER;
  if (chosen && !['chromium', 'firefox'].includes(chosen)) {
    throw new Error(`BMPZARN_BROWSER=${chosen}: chromium or firefox`);
  }
  return chosen ? [chosen] : ['chromium', 'firefox'];
}

// Debian's Chromium (or $CHROMIUM), or Firefox ESR (or $FIREFOX) driven by the same puppeteer
// through WebDriver BiDi.
function browserChoice(name) {
  if (name === 'firefox') {
    const executablePath = process.env.FIREFOX || onPath('firefox-esr') || onPath('firefox');
    return { browser: 'firefox', executablePath };
  }
  return { browser: 'chrome', executablePath: process.env.CHROMIUM || onPath('chromium') };
}

export async function launchBrowser(name = browserNames()[0]) {
  const choice = browserChoice(name);
  if (!choice.executablePath) throw new Error(`no ${name} found: run scripts/setup.sh web`);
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

// The page's elements are reached in calls to the page itself rather than through element
// handles: Firefox answers a call through a handle in about 100 ms, ten times a plain call.

// fn(element, ...args) in the page, for the first element matching selector (which must be
// there), as page.$eval; fn's arguments and result as JSON carries them.
export function evalOn(page, selector, fn, ...args) {
  return page.evaluate(`((element) => {
    if (!element) throw new Error(${JSON.stringify(`no ${selector} on the page`)});
    return (${fn})(element, ...${JSON.stringify(args)});
  })(document.querySelector(${JSON.stringify(selector)}))`);
}

// fn([elements], ...args) in the page for all the elements matching selector, as page.$$eval.
export function evalOnAll(page, selector, fn, ...args) {
  return page.evaluate(
    `(${fn})([...document.querySelectorAll(${JSON.stringify(selector)})], ...${JSON.stringify(args)})`,
  );
}

// A click of the mouse's left button on the middle of the element, scrolled into view first,
// as page.click does it.
export async function clickOn(page, selector) {
  const { x, y } = await evalOn(page, selector, (element) => {
    element.scrollIntoView({ block: 'nearest', inline: 'nearest', behavior: 'instant' });
    const box = element.getBoundingClientRect();
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  });
  await page.mouse.click(x, y);
}

export function focusOn(page, selector) {
  return evalOn(page, selector, (element) => element.focus());
}

// A choice made in a <select>, with the events a user's choice fires, as page.select.
export function selectIn(page, selector, value) {
  return evalOn(
    page,
    selector,
    (select, value) => {
      select.value = value;
      if (select.value !== value) throw new Error(`${select.id} has no choice ${value}`);
      select.dispatchEvent(new Event('input', { bubbles: true }));
      select.dispatchEvent(new Event('change', { bubbles: true }));
    },
    value,
  );
}

// The page opened anew (a new document, from disk or served) in the browser's one tab, whose
// viewport is set to the one given (width, height, deviceScaleFactor) or puppeteer's default.
// Every request it makes is kept in page.requests, its uncaught errors in page.problems.
// The tab is kept from one open to the next, and each open goes to a URL of its own, so that it
// is a new document rather than a reload: a new tab costs Firefox half a CPU-second more.
const tabs = new WeakMap();
const defaultViewport = { width: 800, height: 600, deviceScaleFactor: 1 };
export async function openPage(browser, url, viewport = null) {
  let tab = tabs.get(browser);
  if (!tab || tab.page.isClosed()) {
    const page = await browser.newPage();
    page.on('request', (request) => page.requests.push(request.url()));
    page.on('pageerror', (error) => page.problems.push(String(error)));
    tab = { page, opens: 0, viewport: null };
    tabs.set(browser, tab);
  }
  const { page } = tab;
  const wanted = { ...defaultViewport, ...viewport };
  if (JSON.stringify(wanted) !== JSON.stringify(tab.viewport)) {
    await page.setViewport(wanted);
    tab.viewport = wanted;
  }
  page.requests = [];
  page.problems = [];
  const address = new URL(url);
  address.searchParams.set('open', String(++tab.opens));
  await page.goto(address.href);
  await page.waitForFunction(() => document.body.dataset.state === 'ready', { timeout: 20000 });
  // Counts the times the page has finished a piece of work, so that a test can wait for the
  // work its own action started rather than see the ready state from before it; and reads a
  // canvas drawn in black and white as one string, a character a pixel ('1' lit, drawn white):
  // a long array is slow to hand over from some browsers.
  await page.evaluate(() => {
    window.testCanvasLit = (canvas) => {
      const image = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      const lit = new Uint8Array(canvas.width * canvas.height);
      for (let at = 0; at < lit.length; at++) {
        lit[at] = image[4 * at] + image[4 * at + 1] + image[4 * at + 2] > 382 ? 0x31 : 0x30;
      }
      return new TextDecoder().decode(lit);
    };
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
  return evalOn(page, selector, (element) => element.textContent);
}

// The bytes each download link matching selector offers (read from its blob, not clicked), in
// one call: {name it downloads as: bytes}.
export async function linksBytes(page, selector) {
  const links = await evalOnAll(page, selector, async (all) => {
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
  const canvases = await evalOnAll(page, selector, (all) =>
    all.map((canvas) => {
      const { width, height } = canvas;
      return { width, height, data: { ...canvas.dataset }, pixels: window.testCanvasLit(canvas) };
    }),
  );
  return canvases.map((canvas) => ({ ...canvas, pixels: litBytes(canvas.pixels) }));
}

// What window.testCanvasLit read, as one byte a pixel, 1 lit.
export function litBytes(text) {
  const bytes = new Uint8Array(Buffer.from(text, 'latin1'));
  for (let at = 0; at < bytes.length; at++) bytes[at] -= 0x30;
  return bytes;
}

// The device pixels the browser shows of a canvas drawn in black and white, from a screenshot of
// it and a few pixels around: {width, height, lit}, the part that is pure black or white (the
// canvas as it lands on the display, whatever fraction of a pixel its box starts at), lit a
// string of one character a device pixel ('1' for white).
export async function shownPixels(page, selector) {
  const element = await page.$(selector);
  const box = await evalOn(page, selector, (element) => {
    const { width, height } = element.getBoundingClientRect();
    return { width, height };
  });
  const margin = 4;
  const png = await element.screenshot({
    encoding: 'base64',
    clip: { x: -margin, y: -margin, width: box.width + 2 * margin, height: box.height + 2 * margin },
  });
  // Read back in the same page, on a canvas of its own that is never shown.
  return page.evaluate(async (png) => {
    const image = new Image();
    image.src = `data:image/png;base64,${png}`;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.naturalWidth;
    canvas.height = image.naturalHeight;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const { width, height } = canvas;
    const data = context.getImageData(0, 0, width, height).data;
    // A character a device pixel: '0' pure black, '1' pure white, '?' anything else; and the
    // box of the pure black ones, which the screen's unlit pixels reach at each of its edges.
    const kinds = new Uint8Array(width * height);
    let [left, top, right, bottom] = [width, height, -1, -1];
    for (let y = 0, at = 0; y < height; y++) {
      for (let x = 0; x < width; x++, at++) {
        const sum = data[4 * at] + data[4 * at + 1] + data[4 * at + 2];
        kinds[at] = sum === 0 ? 0x30 : sum === 765 ? 0x31 : 0x3f;
        if (sum === 0) {
          // Comparisons rather than Math.min: Firefox runs a test's script where Math calls are slow.
          if (x < left) left = x;
          if (x > right) right = x;
          if (y < top) top = y;
          bottom = y;
        }
      }
    }
    const text = new TextDecoder();
    const lit = [];
    for (let y = top; y <= bottom; y++) lit.push(text.decode(kinds.subarray(y * width + left, y * width + right + 1)));
    return { width: right - left + 1, height: bottom - top + 1, lit: lit.join('') };
  }, png);
}

// The page served over HTTP on 127.0.0.1 (a port of the system's choosing), as a web server
// would hand it out: { url, close }. Only the one file is there.
export async function servePage(path) {
  const { createServer } = await import('node:http');
  const { readFileSync } = await import('node:fs');
  const server = createServer((request, response) => {
    if (new URL(request.url, 'http://127.0.0.1').pathname !== '/bmpzarn.html') {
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
