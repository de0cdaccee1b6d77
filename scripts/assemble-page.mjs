// Writes the one page file: web/page.html with web/page.css at @PAGE_STYLE@ and, at
// @PAGE_SCRIPTS@, the core module with its WebAssembly, web/core.js, the archive writer and
// web/page.js, each an inline script. Nothing in it is fetched.
//
//   node scripts/assemble-page.mjs PAGE_DIR MODULE_JS MODULE_WASM ARCHIVE_JS OUTPUT [ESBUILD]
//
// With ESBUILD (a path to esbuild), the scripts and the style are minified: the page must stay
// within its size. The WebAssembly goes in as a template literal whose characters are its bytes
// (U+0000 to U+00FF): every byte stays one character, so gzip finds the module's byte runs as
// they are, where base64 breaks them up (some 25 KB more gzipped, hex digits some 8 KB).
import { execFileSync } from 'node:child_process';
import { readFileSync, renameSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [pageDir, moduleJs, moduleWasm, archiveJs, output, esbuild] = process.argv.slice(2);
if (!output) {
  console.error('usage: assemble-page.mjs PAGE_DIR MODULE_JS MODULE_WASM ARCHIVE_JS OUTPUT [ESBUILD]');
  process.exit(2);
}

function fail(message) {
  console.error('assemble-page: ' + message);
  process.exit(1);
}

function read(path) {
  try {
    return readFileSync(path, 'utf8');
  } catch (error) {
    fail(`cannot read ${path}: ${error.message}` + (path === archiveJs ? ' (run npm ci)' : ''));
  }
}

function minified(text, loader) {
  if (!esbuild) {
    return text;
  }
  return execFileSync(esbuild, ['--minify', '--loader=' + loader, '--log-level=warning'], {
    input: text,
    encoding: 'utf8',
    maxBuffer: 64 << 20,
  });
}

// Characters a template literal cannot hold as they are, and '<', so that no "</script" or
// "<!--" ever forms inside the script.
function asTemplateLiteral(bytes) {
  const parts = [];
  for (let i = 0; i < bytes.length; ++i) {
    const byte = bytes[i];
    const next = bytes[i + 1];
    switch (byte) {
      case 0x00: // "\0" before a digit would read as an octal escape, which templates refuse
        parts.push(next >= 0x30 && next <= 0x39 ? '\\x00' : '\\0');
        break;
      case 0x0d: // a raw carriage return is read as a line feed
        parts.push('\\r');
        break;
      case 0x24: // "$" (a "${" would start a substitution)
      case 0x5c: // "\"
      case 0x60: // "`"
        parts.push('\\' + String.fromCharCode(byte));
        break;
      case 0x3c: // "<"
        parts.push('\\x3c');
        break;
      default:
        parts.push(String.fromCharCode(byte));
    }
  }
  return '`' + parts.join('') + '`';
}

const page = read(join(pageDir, 'page.html'));
for (const marker of ['@PAGE_STYLE@', '@PAGE_SCRIPTS@']) {
  if (!page.includes(marker)) {
    fail(`page.html has no ${marker}`);
  }
}
const wasm = readFileSync(moduleWasm);
const scripts = [
  minified(read(moduleJs), 'js') + `ZarnModule.wasmText = ${asTemplateLiteral(wasm)};\n`,
  minified(read(join(pageDir, 'core.js')), 'js'),
  read(archiveJs),
  minified(read(join(pageDir, 'page.js')), 'js'),
];
// A script's text ends at the first "</script" whatever it means there.
for (const script of scripts) {
  const lowered = script.toLowerCase();
  if (lowered.includes('</script') || lowered.includes('<!--')) {
    fail('a script holds "</script" or "<!--" and cannot be inlined');
  }
}
const style = minified(read(join(pageDir, 'page.css')), 'css');
const inline = scripts.map((script) => `<script>\n${script}\n</script>\n`).join('');
// Functions as replacements, so that a "$" in the texts is taken as it is.
const assembled = page.replace('@PAGE_STYLE@', () => style).replace('@PAGE_SCRIPTS@', () => inline);
writeFileSync(output + '.part', assembled);
renameSync(output + '.part', output);
