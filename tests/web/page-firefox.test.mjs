// The page's browser test again in Firefox (Debian's firefox-esr, driven by the same puppeteer
// through WebDriver BiDi). The picture for the README comes from the Chromium run alone.
process.env.BMPZARN_BROWSER = 'firefox';
delete process.env.BMPZARN_PAGE_PICTURE;
await import('./page.test.mjs');
