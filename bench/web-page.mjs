// The browser page's budgets, measured in headless Chromium: its size gzipped, the time from
// opening the file to ready, and a twelve-icon conversion in the page.
//   node --no-experimental-fetch bench/web-page.mjs [RUNS]   (bench/web-page.sh builds it first)
// Each figure is said with its budget and whether it holds. BMPZARN_BROWSER=firefox measures in
// Firefox instead.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { gzipSync } from 'node:zlib';

import { andWait, launchBrowser, openPage } from '../tests/web/support/browser.mjs';
import { writeDrawnIcon } from '../tests/web/support/icons.mjs';
import { root } from '../tests/web/support/native.mjs';

const runs = Number(process.argv[2] || 15);
const pagePath = join(root, 'build-web', 'bmpzarn.html');
const url = pathToFileURL(pagePath).href;

const summary = (times) => {
  const sorted = [...times].sort((a, b) => a - b);
  return { min: sorted[0], median: sorted[Math.floor(sorted.length / 2)], max: sorted.at(-1) };
};
const ms = ({ min, median, max }) =>
  `min ${min.toFixed(1)} ms, median ${median.toFixed(1)} ms, max ${max.toFixed(1)} ms`;
const verdict = (holds) => (holds ? 'within' : 'OVER');

const gzipped = gzipSync(readFileSync(pagePath), { level: 9 }).length;
console.log(
  `page: ${readFileSync(pagePath).length} bytes, ${gzipped} gzipped ` +
    `(budget 150 KB = 150,000 bytes: ${verdict(gzipped <= 150000)})`,
);

const icons = mkdtempSync(join(tmpdir(), 'bmpzarn-bench-'));
const iconPaths = [];
for (let n = 0; n < 12; n++) {
  const name = `icon${String(n + 1).padStart(2, '0')}.bmp`;
  writeDrawnIcon(icons, name, n);
  iconPaths.push(join(icons, name));
}

const browser = await launchBrowser();
try {
  // Opening to ready: from the start of the navigation to the moment the page says ready, as the
  // page's own clock sees it, each time in a new tab.
  const ready = [];
  for (let run = 0; run < runs + 1; run++) {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() => {
      new MutationObserver(() => {
        if (document.body && document.body.dataset.state === 'ready' && !window.benchReadyAt) {
          window.benchReadyAt = performance.now();
        }
      }).observe(document, { subtree: true, attributes: true, attributeFilter: ['data-state'] });
    });
    await page.goto(url);
    await page.waitForFunction(() => window.benchReadyAt !== undefined, { timeout: 20000 });
    // The first run warms the caches.
    if (run > 0) ready.push(await page.evaluate(() => window.benchReadyAt));
    await page.close();
  }
  const readyTimes = summary(ready);
  const readyVerdict = verdict(readyTimes.median <= 300);
  console.log(`open to ready: ${ms(readyTimes)} over ${runs} runs (budget 300 ms: ${readyVerdict})`);

  // The conversion alone: bmpzarn of twelve icons at the page's console, through the core.
  const page = await openPage(browser, url);
  const iconBytes = iconPaths.map((path) => Array.from(readFileSync(path)));
  const conversion = await page.evaluate(async (runs, iconBytes) => {
    const core = await ZarnCore.load();
    const times = [];
    for (let run = 0; run < runs + 1; run++) {
      const dir = `/bench/run${run}`;
      core.makeDir(dir);
      iconBytes.forEach((bytes, n) => {
        core.writeFile(`${dir}/icon${String(n + 1).padStart(2, '0')}.bmp`, new Uint8Array(bytes));
      });
      const start = performance.now();
      const result = core.run('bmpzarn', [], { cwd: dir, terminal: true });
      const time = performance.now() - start;
      if (result.status !== 0) throw new Error(`status ${result.status}`);
      if (run > 0) times.push(time);
    }
    return times;
  }, runs, iconBytes).catch((error) => error);
  if (conversion instanceof Error) console.log(`twelve-icon conversion (core): ${conversion.message}`);
  else {
    const times = summary(conversion);
    const holds = verdict(times.median <= 50);
    console.log(`twelve-icon conversion (core.run at the page's console): ${ms(times)} (budget 50 ms: ${holds})`);
  }

  // The same through the page, timed by the page's own clock from the action to the moment it
  // says ready again: the twelve files picked (each file looked at, check, the run, everything
  // drawn), then the Convert button with them in (check, the run, everything drawn).
  const untilReady = (page, action) =>
    page.evaluate(
      (action) =>
        new Promise((resolve) => {
          const start = performance.now();
          const observer = new MutationObserver(() => {
            if (document.body.dataset.state === 'ready') {
              observer.disconnect();
              resolve(performance.now() - start);
            }
          });
          observer.observe(document.body, { attributes: true, attributeFilter: ['data-state'] });
          if (action === 'convert') document.querySelector('#convert').click();
          else window.benchPick();
        }),
      action,
    );
  const picked = [];
  const again = [];
  for (let run = 0; run < runs + 1; run++) {
    const page = await openPage(browser, url);
    // The picked files are handed to the input once, and the change that picking them fires is
    // held back until the clock runs.
    const input = await page.$('#icon-files');
    await page.evaluate(() => {
      const input = document.querySelector('#icon-files');
      input.addEventListener('change', (event) => {
        if (!window.benchPicked) {
          event.stopImmediatePropagation();
          window.benchPicked = input.files;
        }
      }, { capture: true, once: true });
      window.benchPick = () => {
        const transfer = new DataTransfer();
        for (const file of window.benchPicked) transfer.items.add(file);
        input.files = transfer.files;
        input.dispatchEvent(new Event('change'));
      };
    });
    await input.uploadFile(...iconPaths);
    await page.waitForFunction(() => window.benchPicked);
    const pickTime = await untilReady(page, 'pick');
    const convertTime = await untilReady(page, 'convert');
    if (run > 0) {
      picked.push(pickTime);
      again.push(convertTime);
    }
    await page.close();
  }
  console.log(`twelve icons picked, to ready (each file looked at, check, the run, all drawn): ` +
    ms(summary(picked)));
  console.log(`Convert pressed, to ready, twelve icons in (check, the run, all drawn): ${ms(summary(again))}`);
} finally {
  await browser.close();
  rmSync(icons, { recursive: true, force: true });
}
