// The page: files in, pixels drawn, downloads out. Every verdict, slot, alias and font byte it
// shows comes from the programs' own runs and the core's functions (ZarnCore); this script only
// moves files between the user and the core's filesystem and draws what the core hands back.
(function () {
  'use strict';

  const ICON_DIR = '/work/icons';
  const PICK_DIR = '/work/pick';
  const FONT_DIR = '/work/fonts';
  const SHEET_DIR = '/work/sheet';
  const BIG_FONT = 'ZarnBig.fnt';
  const SMALL_FONT = 'ZarnSmal.fnt';
  const SCREEN_W = 640;
  const SCREEN_H = 200;
  const ICON_W = 64;
  const ICON_H = 72;
  const SLOT_COUNT = 12;
  const UNDO_DEPTH = 200;
  const NO_BIG_TABLE = 'Add a big table (ZarnBig.fnt) to take its icons out.';

  const $ = (id) => document.getElementById(id);
  const utf8 = new TextDecoder('utf-8');

  let core = null;

  // ---- Work queue: one task at a time, and body[data-state] says whether the page is idle ----

  let queued = 0;
  let tail = Promise.resolve();

  function showState() {
    const ready = core !== null && queued === 0;
    document.body.dataset.state = ready ? 'ready' : 'busy';
    document.body.setAttribute('aria-busy', ready ? 'false' : 'true');
  }

  // Runs task after the ones before it. The first wait hands the thread back once, so that the
  // event that asked for the task is done, and the page can show it is busy, before the core's
  // synchronous work holds the thread. A fault shown stays until the next task starts.
  function work(task) {
    queued += 1;
    showState();
    tail = tail
      .then(() => new Promise((resolve) => setTimeout(resolve, 0)))
      .then(() => {
        $('page-fault').hidden = true;
        return task();
      })
      .catch(showFault)
      .finally(() => {
        queued -= 1;
        alignToDevicePixels();
        showState();
      });
    return tail;
  }

  function showFault(error) {
    console.error(error);
    const fault = $('page-fault');
    const what = error && error.message ? error.message : String(error);
    fault.textContent = `Something went wrong in the page: ${what}`;
    fault.hidden = false;
  }

  // ---- Small helpers ----

  // An element with properties set, attributes for the names with a dash (aria-*, data-*), and
  // children appended.
  function el(tag, props, children) {
    const node = document.createElement(tag);
    for (const [key, value] of Object.entries(props || {})) {
      if (key.includes('-')) {
        node.setAttribute(key, value);
      } else {
        node[key] = value;
      }
    }
    for (const child of children || []) {
      node.append(child);
    }
    return node;
  }

  // The Remove button of a listed file: remove() runs as the page's work.
  function removeButton(name, remove) {
    return el('button', {
      type: 'button',
      textContent: 'Remove',
      'aria-label': `Remove ${name}`,
      onclick: () => work(remove),
    });
  }

  function runProgram(program, args, cwd, terminal) {
    const result = core.run(program, args, { cwd, terminal: Boolean(terminal) });
    return Object.assign({}, result, {
      out: utf8.decode(result.stdout),
      err: utf8.decode(result.stderr),
    });
  }

  function freshDir(path) {
    if (core.exists(path)) {
      core.removeTree(path);
    }
    core.makeDir(path);
  }

  function removeIfThere(path) {
    if (core.exists(path)) {
      core.removeTree(path);
    }
  }

  // A file keeps the name it came with; one that would name another place than a file in the
  // folder (a separator, ".", "..") is not taken.
  function usableName(name) {
    return !['', '.', '..'].includes(name) && !name.includes('/') && !name.includes('\0');
  }

  function baseName(name) {
    const dot = name.lastIndexOf('.');
    return dot > 0 ? name.slice(0, dot) : name;
  }

  function hint(text) {
    return el('p', { className: 'hint', textContent: text });
  }

  function refusal(reason) {
    return el('span', { className: 'file-refused', textContent: `refused: ${reason}` });
  }

  function setText(id, value) {
    const node = $(id);
    node.textContent = value;
    if (node.classList.contains('errors')) {
      node.hidden = value === '';
    }
  }

  // Object URLs by group, so a new round frees the blobs of the one it replaces.
  const objectUrls = { convert: [], output: [], icons: [], inspect: [], sheet: [] };

  function blobUrl(group, bytes, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    objectUrls[group].push(url);
    return url;
  }

  function blobLink(group, bytes, type, fileName, props) {
    const href = blobUrl(group, bytes, type);
    return el('a', Object.assign({ href, download: fileName }, props || {}));
  }

  function freeUrls(group) {
    for (const url of objectUrls[group]) {
      URL.revokeObjectURL(url);
    }
    objectUrls[group] = [];
  }

  function zipOf(dir, names) {
    const entries = {};
    for (const name of names) {
      entries[name] = core.readFile(`${dir}/${name}`);
    }
    // Stored, not deflated: BMP icons are small, and storing keeps each round quick.
    return fflate.zipSync(entries, { level: 0 });
  }

  // The files' bytes, read side by side, in the order given; a file that could not be read is
  // left out with a note.
  async function readAllPicked(files, notes) {
    const read = await Promise.all(
      files.map(async (file) => {
        const own = [];
        return { file, bytes: await readPicked(file, own), own };
      }),
    );
    notes.push(...read.flatMap((entry) => entry.own));
    return read.filter((entry) => entry.bytes !== null);
  }

  async function readPicked(file, notes) {
    if (!usableName(file.name)) {
      notes.push(`${file.name}: not added: a file here cannot have that name.`);
      return null;
    }
    try {
      return new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      notes.push(`${file.name}: not added: it could not be read (a folder?).`);
      return null;
    }
  }

  function lines(output) {
    return output.split('\n').filter((line) => line !== '');
  }

  // Notes are lines, or {text, warn} for a line a program gave on its standard error.
  function showNotes(id, notes) {
    const box = $(id);
    box.replaceChildren(
      ...notes.map((note) =>
        typeof note === 'string'
          ? el('p', { textContent: note })
          : el('p', { className: note.warn ? 'warn' : '', textContent: note.text }),
      ),
    );
  }

  // ---- Drawing at true pixels ----

  const LIT = 0xffffffff; // white, opaque (bytes r, g, b, a in memory)
  const DARK = 0xff000000; // black, opaque

  function paint(canvas, pixels, width, height) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    const context = canvas.getContext('2d');
    const image = context.createImageData(width, height);
    const words = new Uint32Array(image.data.buffer);
    for (let i = 0; i < width * height; i += 1) {
      words[i] = pixels && pixels[i] ? LIT : DARK;
    }
    context.putImageData(image, 0, 0);
  }

  // Sizes a canvas (or picture) of width x height pixels so that each pixel covers across x down
  // whole device pixels: the CSS size is the device size over devicePixelRatio, to the nearest
  // 64th of a CSS pixel as the layout takes it, and image-rendering: pixelated (page.css) keeps
  // the browser from smoothing the integer scale-up.
  function showAtDevicePixels(node, width, height, across, down) {
    const ratio = window.devicePixelRatio || 1;
    const css = (devicePixels) => Math.round((devicePixels * 64) / ratio) / 64;
    node.style.width = `${css(width * across)}px`;
    node.style.height = `${css(height * down)}px`;
  }

  // Chromium lays boxes out in 64ths of a CSS pixel and draws an image whose edge falls between
  // two device pixels a device pixel off, or with a blended edge. Each element of class
  // true-pixels is nudged (position: relative, so nothing else moves) to the nearest place below
  // and right of it that is both a whole 64th of a CSS pixel and a whole device pixel: at a ratio
  // of 1.5 that is every 2 CSS pixels, at 1.25 every 4. All places are read before any moves.
  function alignToDevicePixels() {
    const ratio = window.devicePixelRatio || 1;
    const moves = [];
    for (const node of document.querySelectorAll('.true-pixels')) {
      const rect = node.getBoundingClientRect();
      if (rect.width === 0) {
        continue;
      }
      const x = rect.left + window.scrollX - (parseFloat(node.style.left) || 0);
      const y = rect.top + window.scrollY - (parseFloat(node.style.top) || 0);
      moves.push([node, nudge(x, ratio), nudge(y, ratio)]);
    }
    for (const [node, dx, dy] of moves) {
      node.style.left = `${dx}px`;
      node.style.top = `${dy}px`;
    }
  }

  // The CSS pixels to add to place (in 64ths) to land on a device pixel that is also a 64th; at
  // a ratio with no such place within 8 CSS pixels, the nearest device pixel after place.
  function nudge(place, ratio) {
    const start = Math.round(place * 64);
    for (let step = 0; step <= 8 * 64; step += 1) {
      const device = ((start + step) / 64) * ratio;
      if (Math.abs(device - Math.round(device)) < 1e-6) {
        return (start + step) / 64 - place;
      }
    }
    return (Math.ceil(place * ratio - 0.01) - place * ratio) / ratio;
  }

  function slotScale() {
    return Math.max(1, Math.round(2 * (window.devicePixelRatio || 1)));
  }

  // ---- Convert: the folder ----

  // What the page knows of each file in ICON_DIR, so the list can say where it came from and a
  // picture can be made into an icon again with other choices: name -> {origin: 'dropped',
  // 'prepared' or 'edited'; dir, the folder of PICK_DIR that keeps what came, alone, under its
  // sourceName; how, the choices it was prepared with}.
  const folder = new Map();
  let pickCount = 0;

  function folderNames() {
    return core.list(ICON_DIR).filter((name) => folder.has(name));
  }

  function placeIcon(name, bytes, entry, notes) {
    const path = `${ICON_DIR}/${name}`;
    if (core.exists(path)) {
      notes.push(`${name} replaces the file of that name that was in the folder.`);
    }
    core.writeFile(path, bytes);
    folder.set(name, entry);
    drafts.delete(name);
  }

  // Prepare's choices as the page's controls hold them: its options, and the words the folder's
  // list shows. The values go through as they are: prepare refuses one it does not take, with its
  // own line.
  function prepareChoices() {
    const lit = $('prepare-lit').value;
    const fit = $('prepare-fit').value;
    const options = ['--lit', lit, '--fit', fit];
    const how = [`lit ${lit}`, `fit ${fit}`];
    const threshold = $('prepare-threshold').value.trim();
    if (threshold !== '' && threshold !== '50') {
      options.push('--threshold', threshold);
      how.push(`dark below ${threshold}%`);
    }
    const sheet = $('prepare-sheet').value.trim();
    if (sheet !== '') {
      options.push('--sheet', sheet);
      how.push(`cut ${sheet}`);
    }
    return { options, how: how.join(', ') };
  }

  function isFontFile(path) {
    try {
      core.fontSlots(path);
      return true;
    } catch (error) {
      return false;
    }
  }

  // Runs prepare on the one picture in dir, into a folder of its own beside it, and moves what it
  // wrote into ICON_DIR. Prepare's own lines say what it made or why not.
  function prepareInto(dir, sourceName, choices, notes) {
    const into = sourceName === 'icons' ? 'icons.made' : 'icons';
    removeIfThere(`${dir}/${into}`);
    const args = ['prepare', '--into', into, ...choices.options, '--', sourceName];
    const result = runProgram('zarnfont', args, dir, false);
    const warnings = lines(result.err).map((line) => ({ text: line, warn: true }));
    notes.push(...lines(result.out), ...warnings);
    const made = `${dir}/${into}`;
    if (!core.exists(made)) {
      if (isFontFile(`${dir}/${sourceName}`)) {
        notes.push(`${sourceName} is a font file: add it under Inspect to see what it holds.`);
      }
      return [];
    }
    const names = core.list(made);
    for (const name of names) {
      const entry = { origin: 'prepared', dir, sourceName, how: choices.how };
      placeIcon(name, core.readFile(`${made}/${name}`), entry, notes);
    }
    return names;
  }

  async function addIconFiles(files) {
    const notes = [];
    const choices = prepareChoices();
    for (const { file, bytes } of await readAllPicked(files, notes)) {
      const members = isZip(bytes) ? zipMembers(file.name, bytes, notes) : [[file.name, bytes]];
      for (const [name, data] of members) {
        addIconFile(name, data, choices, notes);
      }
    }
    showNotes('pick-notes', notes);
    convert();
  }

  function addIconFile(name, bytes, choices, notes) {
    pickCount += 1;
    const dir = `${PICK_DIR}/${pickCount}`;
    freshDir(dir);
    core.writeFile(`${dir}/${name}`, bytes);
    // The converter's own discovery, run on a folder holding only this file, says whether it is
    // an icon file bmpzarn takes up as it is.
    if (core.iconSlots(dir).length > 0) {
      const entry = { origin: 'dropped', dir, sourceName: name };
      placeIcon(name, bytes, entry, notes);
    } else {
      prepareInto(dir, name, choices, notes);
    }
  }

  function isZip(bytes) {
    const local = [0x50, 0x4b, 0x03, 0x04];
    const empty = [0x50, 0x4b, 0x05, 0x06];
    return [local, empty].some((magic) => magic.every((byte, at) => bytes[at] === byte));
  }

  // The files of an archive (the icons.zip this page gives, say), each under its own name: the
  // folders inside are flattened, and the __MACOSX folder an archiver adds for its own records is
  // left out. So that an archive cannot unpack into more than the page's memory holds, a member
  // larger than 64 MiB (far more than any picture of an icon) is left out too.
  function zipMembers(zipName, bytes, notes) {
    const largest = 64 * 1024 * 1024;
    let entries;
    try {
      entries = fflate.unzipSync(bytes, {
        filter: (entry) => {
          if (entry.originalSize > largest) {
            notes.push(`${entry.name} in ${zipName}: left out: larger than 64 MiB.`);
            return false;
          }
          return !entry.name.endsWith('/') && !entry.name.startsWith('__MACOSX/');
        },
      });
    } catch (error) {
      notes.push(`${zipName}: not an archive the page can open (${error.message}).`);
      return [];
    }
    const members = [];
    for (const [path, data] of Object.entries(entries)) {
      const name = path.slice(path.lastIndexOf('/') + 1);
      if (usableName(name)) {
        members.push([name, data]);
      } else {
        notes.push(`${path} in ${zipName}: not added: a file here cannot have that name.`);
      }
    }
    notes.push(`${zipName}: ${members.length} files taken out of the archive.`);
    return members;
  }

  // Prepare names its icon after the picture (x.BMP gives x.bmp): the old file goes once the new
  // one is in, and stays where prepare refuses the picture with these choices.
  function remakeIcon(name) {
    const entry = folder.get(name);
    const notes = [];
    const made = prepareInto(entry.dir, entry.sourceName, prepareChoices(), notes);
    if (made.length > 0 && !made.includes(name)) {
      removeIcon(name);
    }
    showNotes('pick-notes', notes);
    convert();
  }

  // A blank icon under a name of the user's, written as the editor's icons are and opened in the
  // editor. The converter's own discovery, on a folder holding only it, says whether bmpzarn
  // would take a file of that name.
  function newIcon(name) {
    const notes = [];
    if (!usableName(name)) {
      showNotes('pick-notes', [`${name}: a file here cannot have that name.`]);
      return;
    }
    if (folder.has(name)) {
      showNotes('pick-notes', [`${name} is in the folder already: select it to edit it.`]);
      return;
    }
    pickCount += 1;
    const dir = `${PICK_DIR}/${pickCount}`;
    freshDir(dir);
    core.writeIcon(`${dir}/${name}`, new Uint8Array(ICON_W * ICON_H));
    // The folder stays until the next round: the discovery left the module's working directory
    // in it.
    if (core.iconSlots(dir).length === 0) {
      const words = `${name}: bmpzarn would not take a file of that name as an icon`;
      showNotes('pick-notes', [`${words} (it takes names that end in .bmp).`]);
      return;
    }
    const entry = { origin: 'drawn', dir, sourceName: name };
    placeIcon(name, core.readFile(`${dir}/${name}`), entry, notes);
    showNotes('pick-notes', [`${name}: a blank icon, open in the editor.`]);
    convert();
    openEditor(name);
  }

  function removeIcon(name) {
    removeIfThere(`${ICON_DIR}/${name}`);
    folder.delete(name);
    drafts.delete(name);
  }

  // What each file of the folder puts in its slot, asked of the core once a round.
  function landedIcons() {
    const landed = new Map();
    for (const name of folderNames()) {
      landed.set(name, core.landedIcon(`${ICON_DIR}/${name}`));
    }
    return landed;
  }

  function showFolder(landedOf) {
    const names = folderNames();
    const list = $('folder-files');
    list.replaceChildren();
    for (const name of names) {
      const entry = folder.get(name);
      const where = {
        dropped: 'as added',
        prepared: `made from ${entry.sourceName} (${entry.how})`,
        edited: 'edited here',
        drawn: 'drawn here',
      }[entry.origin];
      const landed = landedOf.get(name);
      const row = el('li', {}, [
        el('span', { className: 'file-name', textContent: name }),
        el('span', { className: 'file-how', textContent: where }),
      ]);
      if (landed.refused !== undefined) {
        row.append(refusal(landed.refused));
      }
      const buttons = el('span', { className: 'file-actions' });
      buttons.append(
        el('button', {
          type: 'button',
          textContent: 'Edit',
          'aria-label': `Edit ${name}`,
          onclick: () => work(() => openEditor(name)),
        }),
      );
      if (entry.origin !== 'drawn') {
        const label = {
          dropped: landed.refused !== undefined ? 'Make an icon of it' : 'Run prepare on it',
          prepared: 'Make the icon again',
          edited: 'Make the icon again',
        }[entry.origin];
        buttons.append(
          el('button', {
            type: 'button',
            textContent: label,
            'aria-label': `${label}: ${entry.sourceName}, with the choices above`,
            title: `Replaces ${name} with the icon zarnfont prepare makes of ${entry.sourceName}`,
            onclick: () => work(() => remakeIcon(name)),
          }),
        );
      }
      buttons.append(
        removeButton(name, () => {
          removeIcon(name);
          showNotes('pick-notes', [`${name} was removed from the folder.`]);
          convert();
        }),
      );
      row.append(buttons);
      list.append(row);
    }
    $('folder-empty').hidden = names.length > 0;
    $('folder-clear').disabled = names.length === 0;

    freeUrls('icons');
    const link = $('download-icons');
    if (names.length > 0) {
      link.href = blobUrl('icons', zipOf(ICON_DIR, names), 'application/zip');
      link.hidden = false;
    } else {
      link.removeAttribute('href');
      link.hidden = true;
    }
  }

  // ---- Convert: check, run, downloads, slots ----

  let frames = [];
  let frameAt = 0;
  let ranOnce = false;

  function convert() {
    core.makeDir(ICON_DIR);
    // Downloads are offered only for what this run writes.
    removeIfThere(`${ICON_DIR}/${BIG_FONT}`);
    removeIfThere(`${ICON_DIR}/${SMALL_FONT}`);

    const check = runProgram('zarnfont', ['check'], ICON_DIR, false);
    setText('verdicts', check.out);
    setText('check-errors', check.err);
    setText('check-status', `zarnfont check ended with status ${check.status}.`);

    const piped = $('pipe-run').checked;
    const run = runProgram('bmpzarn', [], ICON_DIR, !piped);
    const status = $('run-status');
    status.textContent = `bmpzarn ${piped ? '(piped) ' : ''}ended with status ${run.status}.`;
    status.dataset.status = String(run.status);
    setText('account', run.account);

    frames = piped ? [] : run.frames;
    ranOnce = true;
    frameAt = Math.max(0, frames.length - 1);
    $('terminal-view').hidden = piped;
    $('pipe-view').hidden = !piped;
    showFrame();
    showPipeOutput(piped ? run.stdout : null);

    const written = showDownloads();
    const landed = landedIcons();
    showSlots(written, landed);
    showFolder(landed);
    forgetPictures();
  }

  // A picture is kept while an icon in the folder came from it, for "Make the icon again". This
  // runs after the folder's own runs, so that the module's working directory is in ICON_DIR and
  // not in a picture's folder.
  function forgetPictures() {
    const kept = new Set([...folder.values()].map((entry) => entry.dir));
    for (const pick of core.exists(PICK_DIR) ? core.list(PICK_DIR) : []) {
      if (!kept.has(`${PICK_DIR}/${pick}`)) {
        core.removeTree(`${PICK_DIR}/${pick}`);
      }
    }
  }

  function showPipeOutput(bytes) {
    freeUrls('output');
    const link = $('download-output');
    if (bytes === null) {
      setText('pipe-output', '');
      link.hidden = true;
      return;
    }
    setText('pipe-output', visibleBytes(bytes));
    link.href = blobUrl('output', bytes, 'application/octet-stream');
    link.hidden = false;
    link.textContent = `Download the exact bytes (${bytes.length})`;
  }

  // Standard output as text, each control byte but a line end written \xNN, so that a bell or a
  // carriage return is seen.
  function visibleBytes(bytes) {
    return utf8
      .decode(bytes)
      .replace(/\r\n/g, '\n')
      .replace(/[\x00-\x09\x0b-\x1f\x7f]/g, (c) => {
        const hex = c.charCodeAt(0).toString(16).toUpperCase().padStart(2, '0');
        return `\\x${hex}`;
      });
  }

  function showDownloads() {
    freeUrls('convert');
    const box = $('downloads');
    box.replaceChildren();
    const written = {};
    for (const [kind, name] of [['big', BIG_FONT], ['small', SMALL_FONT]]) {
      const path = `${ICON_DIR}/${name}`;
      written[kind] = core.exists(path);
      if (written[kind]) {
        const props = { id: `download-${kind}`, className: 'button' };
        props.textContent = `Download ${name}`;
        const bytes = core.readFile(path);
        box.append(blobLink('convert', bytes, 'application/octet-stream', name, props));
      }
    }
    if (written.big || written.small) {
      box.append(
        el('button', {
          type: 'button',
          id: 'inspect-run',
          textContent: 'Inspect these fonts',
          onclick: () => work(inspectRun),
        }),
      );
    }
    $('downloads-none').hidden = written.big || written.small;
    return written;
  }

  // The twelve slot cards are made once; each round fills them in.
  function slotCard(slot) {
    const grid = $('slots');
    let card = grid.children[slot - 1];
    if (!card) {
      const canvas = el('canvas', { className: 'slot true-pixels' });
      canvas.dataset.slot = String(slot);
      card = el('figure', { className: 'slot-card' }, [canvas, el('figcaption')]);
      grid.append(card);
    }
    return card;
  }

  function showSlots(written, landedOf) {
    const icons = core.iconSlots(ICON_DIR);
    const font = written.big ? core.fontSlots(`${ICON_DIR}/${BIG_FONT}`) : null;
    const scale = slotScale();
    for (let slot = 1; slot <= SLOT_COUNT; slot += 1) {
      const icon = icons.find((entry) => entry.slot === slot);
      const card = slotCard(slot);
      const canvas = card.querySelector('canvas');
      const caption = [el('span', { className: 'slot-number', textContent: `${slot}` })];
      let pixels = font ? font.slots[slot - 1] : null;
      if (icon) {
        const landed = landedOf.get(icon.file);
        if (!font && landed.pixels) {
          pixels = landed.pixels;
        }
        caption.push(
          el('span', { className: 'slot-dos', textContent: icon.dosName }),
          el('span', { className: 'slot-file', textContent: icon.file }),
        );
        if (landed.refused !== undefined) {
          caption.push(refusal(landed.refused));
        }
        canvas.dataset.file = icon.file;
        canvas.tabIndex = 0;
        canvas.setAttribute('role', 'button');
        canvas.setAttribute('aria-label', `Slot ${slot}: ${icon.dosName}, ${icon.file}. Edit`);
      } else {
        caption.push(el('span', { className: 'slot-file', textContent: 'empty' }));
        delete canvas.dataset.file;
        canvas.removeAttribute('tabindex');
        canvas.setAttribute('role', 'img');
        canvas.setAttribute('aria-label', `Slot ${slot}: empty`);
      }
      card.className = icon ? 'slot-card' : 'slot-card empty';
      card.querySelector('figcaption').replaceChildren(...caption);
      paint(canvas, pixels, ICON_W, ICON_H);
      showAtDevicePixels(canvas, ICON_W, ICON_H, scale, scale);
    }
  }


  // ---- Convert: the screen and its frames ----

  // Device pixels a screen pixel covers across: the chosen zoom, or the largest whole number at
  // which the 640 pixels fit the page's width (at least 1: the screen then scrolls).
  function screenScale() {
    const zoom = $('screen-zoom').value;
    if (zoom !== 'auto') {
      return Number(zoom);
    }
    const ratio = window.devicePixelRatio || 1;
    const room = $('screen-box').clientWidth * ratio;
    return Math.max(1, Math.floor(room / SCREEN_W));
  }

  function layoutScreen() {
    const across = screenScale();
    // The 640 x 200 screen filled a 4:3 display, so its pixels were (3 / 200) / (4 / 640) = 2.4
    // times as tall as wide. With tall pixels on, a row covers 2.4 x the across scale rounded to
    // whole device pixels (1: 2, 2: 5, 3: 7, 4: 10), so every row is equally tall and nothing is
    // smoothed; the shape is then within 5% of 4:3 from 2 across up (at 1 across, 2 rows is 17%
    // short of 2.4).
    const down = $('aspect').checked ? Math.max(1, Math.round(across * 2.4)) : across;
    showAtDevicePixels($('screen'), SCREEN_W, SCREEN_H, across, down);
    alignToDevicePixels();
  }

  function showFrame() {
    const canvas = $('screen');
    const frame = frames[frameAt];
    paint(canvas, frame ? frame.pixels : null, SCREEN_W, SCREEN_H);
    layoutScreen();
    const index = $('frame-index');
    index.textContent = frames.length === 0 ? '0 / 0' : `${frameAt + 1} / ${frames.length}`;
    const note = $('frame-note');
    if (frame && frame.waited) {
      index.dataset.waited = 'true';
      note.textContent = 'The run waited for a key at this frame (the page pressed the space bar).';
      note.classList.add('waited');
    } else {
      delete index.dataset.waited;
      const none = ranOnce && frames.length === 0;
      note.textContent = none ? 'No frames: the run showed no screen.' : '';
      note.classList.remove('waited');
    }
    $('frame-first').disabled = frameAt === 0;
    $('frame-prev').disabled = frameAt === 0;
    $('frame-next').disabled = frameAt >= frames.length - 1;
    $('frame-last').disabled = frameAt >= frames.length - 1;
  }

  function goToFrame(at) {
    const clamped = Math.min(Math.max(at, 0), Math.max(frames.length - 1, 0));
    if (clamped !== frameAt) {
      frameAt = clamped;
      showFrame();
    }
  }

  function frameKeys(event) {
    const moves = {
      ArrowLeft: () => frameAt - 1,
      ArrowRight: () => frameAt + 1,
      Home: () => 0,
      End: () => frames.length - 1,
    };
    const move = moves[event.key];
    if (!move || event.altKey || event.ctrlKey || event.metaKey) {
      return;
    }
    event.preventDefault();
    goToFrame(move());
  }

  // ---- Edit: the pixel editor ----

  const editor = {
    file: null,
    opener: null,
    pixels: new Uint8Array(ICON_W * ICON_H),
    undo: [],
    redo: [],
    tool: 'pencil',
    x: 0,
    y: 0,
    cell: 8,
    stroke: null,
  };

  function editorCellSize() {
    const across = Math.floor((Math.min(window.innerWidth, 1000) - 48) / ICON_W);
    const down = Math.floor((window.innerHeight - 240) / ICON_H);
    return Math.max(4, Math.min(12, across, Math.max(down, 4)));
  }

  // Changes closed without Apply, by file, so that a slip of Escape loses nothing: opening the
  // file again brings them back (Undo, or "Back to the file", gives the file's own pixels).
  const drafts = new Map();

  function filePixels(landed) {
    return landed.pixels ? Uint8Array.from(landed.pixels) : new Uint8Array(ICON_W * ICON_H);
  }

  function openEditor(file, opener) {
    const path = `${ICON_DIR}/${file}`;
    const landed = core.landedIcon(path);
    const draft = drafts.get(file);
    drafts.delete(file);
    editor.file = file;
    editor.opener = opener || document.activeElement;
    editor.applied = false;
    editor.pixels = draft ? draft.pixels : filePixels(landed);
    editor.undo = draft ? draft.undo : [];
    editor.redo = draft ? draft.redo : [];
    editor.x = 0;
    editor.y = 0;
    editor.stroke = null;
    editor.cell = editorCellSize();
    const slot = core.iconSlots(ICON_DIR).find((entry) => entry.file === file);
    $('editor-title').textContent = slot ? `Edit slot ${slot.slot}: ${file}` : `Edit ${file}`;
    const notes = [];
    if (landed.refused !== undefined) {
      notes.push(`bmpzarn refuses this file (${landed.refused}). What you draw here replaces it ` +
        'with an icon it takes.');
    }
    notes.push(draft
      ? 'Your changes from before are back; they are written only when you apply them.'
      : 'Draw with the pencil or the eraser; Apply writes the icon and converts the folder again.');
    $('editor-note').textContent = notes.join(' ');
    const canvas = $('editor-canvas');
    canvas.width = ICON_W * editor.cell;
    canvas.height = ICON_H * editor.cell;
    canvas.style.width = `${canvas.width}px`;
    canvas.style.height = `${canvas.height}px`;
    sizePreview();
    chooseTool('pencil');
    drawEditor();
    const dialog = $('editor');
    if (!dialog.open) {
      dialog.showModal();
    }
    canvas.focus();
  }

  // The editor's icon at about one CSS pixel a pixel, whole device pixels each.
  function sizePreview() {
    const scale = Math.max(1, Math.round(window.devicePixelRatio || 1));
    showAtDevicePixels($('editor-preview'), ICON_W, ICON_H, scale, scale);
  }

  function closeEditor() {
    const dialog = $('editor');
    if (dialog.open) {
      dialog.close();
    }
  }

  function drawEditor() {
    const canvas = $('editor-canvas');
    const cell = editor.cell;
    const context = canvas.getContext('2d');
    const style = getComputedStyle(document.body);
    context.fillStyle = '#000000';
    context.fillRect(0, 0, canvas.width, canvas.height);
    context.fillStyle = '#ffffff';
    for (let y = 0; y < ICON_H; y += 1) {
      for (let x = 0; x < ICON_W; x += 1) {
        if (editor.pixels[y * ICON_W + x]) {
          context.fillRect(x * cell, y * cell, cell, cell);
        }
      }
    }
    if (cell >= 6) {
      // A faint grid, a line every pixel and a stronger one every eight (a byte of a row).
      for (let x = 1; x < ICON_W; x += 1) {
        context.fillStyle = x % 8 === 0 ? 'rgba(128,128,128,0.75)' : 'rgba(128,128,128,0.35)';
        context.fillRect(x * cell, 0, 1, canvas.height);
      }
      for (let y = 1; y < ICON_H; y += 1) {
        context.fillStyle = y % 8 === 0 ? 'rgba(128,128,128,0.75)' : 'rgba(128,128,128,0.35)';
        context.fillRect(0, y * cell, canvas.width, 1);
      }
    }
    if (document.activeElement === canvas) {
      context.strokeStyle = style.getPropertyValue('--focus').trim() || '#e8590c';
      context.lineWidth = 2;
      context.strokeRect(editor.x * cell + 1, editor.y * cell + 1, cell - 2, cell - 2);
    }
    paint($('editor-preview'), editor.pixels, ICON_W, ICON_H);
    const lit = editor.pixels[editor.y * ICON_W + editor.x] ? 'lit' : 'unlit';
    $('editor-cursor').textContent = `Cursor at x ${editor.x}, y ${editor.y}: ${lit}`;
    // Marked rather than disabled: a disabled button loses the keyboard's focus, which would
    // leave the dialog.
    $('undo').setAttribute('aria-disabled', String(editor.undo.length === 0));
    $('redo').setAttribute('aria-disabled', String(editor.redo.length === 0));
  }

  function remember() {
    editor.undo.push(Uint8Array.from(editor.pixels));
    if (editor.undo.length > UNDO_DEPTH) {
      editor.undo.shift();
    }
    editor.redo = [];
  }

  function change(edit) {
    remember();
    edit(editor.pixels);
    drawEditor();
  }

  function undoRedo(from, to) {
    if (from.length === 0) {
      return;
    }
    to.push(editor.pixels);
    editor.pixels = from.pop();
    drawEditor();
  }

  function chooseTool(tool) {
    editor.tool = tool;
    $('tool-pencil').setAttribute('aria-pressed', String(tool === 'pencil'));
    $('tool-eraser').setAttribute('aria-pressed', String(tool === 'eraser'));
  }

  // Moves every pixel by one; the row or column that comes in is unlit (Undo brings back what fell
  // off the edge).
  function shift(dx, dy) {
    change((pixels) => {
      const before = Uint8Array.from(pixels);
      pixels.fill(0);
      for (let y = 0; y < ICON_H; y += 1) {
        for (let x = 0; x < ICON_W; x += 1) {
          const fromX = x - dx;
          const fromY = y - dy;
          if (fromX >= 0 && fromX < ICON_W && fromY >= 0 && fromY < ICON_H) {
            pixels[y * ICON_W + x] = before[fromY * ICON_W + fromX];
          }
        }
      }
    });
  }

  function cellAt(event) {
    const rect = $('editor-canvas').getBoundingClientRect();
    const x = Math.floor(((event.clientX - rect.left) / rect.width) * ICON_W);
    const y = Math.floor(((event.clientY - rect.top) / rect.height) * ICON_H);
    return { x: Math.min(Math.max(x, 0), ICON_W - 1), y: Math.min(Math.max(y, 0), ICON_H - 1) };
  }

  // Sets every cell on the line from the stroke's last cell to this one, so a quick drag leaves
  // no gaps.
  function strokeTo(cell) {
    const stroke = editor.stroke;
    let x = stroke.x;
    let y = stroke.y;
    const dx = Math.abs(cell.x - x);
    const dy = -Math.abs(cell.y - y);
    const sx = cell.x > x ? 1 : -1;
    const sy = cell.y > y ? 1 : -1;
    let error = dx + dy;
    for (;;) {
      editor.pixels[y * ICON_W + x] = stroke.value;
      if (x === cell.x && y === cell.y) {
        break;
      }
      const twice = 2 * error;
      if (twice >= dy) {
        error += dy;
        x += sx;
      }
      if (twice <= dx) {
        error += dx;
        y += sy;
      }
    }
    stroke.x = cell.x;
    stroke.y = cell.y;
    editor.x = cell.x;
    editor.y = cell.y;
    drawEditor();
  }

  function wireEditor() {
    const canvas = $('editor-canvas');
    canvas.addEventListener('pointerdown', (event) => {
      if (event.button !== 0 && event.button !== 2) {
        return;
      }
      event.preventDefault();
      canvas.focus();
      canvas.setPointerCapture(event.pointerId);
      const cell = cellAt(event);
      // The right button draws with the other tool.
      const pencil = (editor.tool === 'pencil') !== (event.button === 2);
      remember();
      editor.stroke = { x: cell.x, y: cell.y, value: pencil ? 1 : 0 };
      strokeTo(cell);
    });
    canvas.addEventListener('pointermove', (event) => {
      if (editor.stroke) {
        strokeTo(cellAt(event));
      }
    });
    const endStroke = () => {
      editor.stroke = null;
    };
    canvas.addEventListener('pointerup', endStroke);
    canvas.addEventListener('pointercancel', endStroke);
    canvas.addEventListener('contextmenu', (event) => event.preventDefault());
    canvas.addEventListener('focus', drawEditor);
    canvas.addEventListener('blur', drawEditor);
    canvas.addEventListener('keydown', (event) => {
      const steps = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
      if (steps[event.key] && !event.ctrlKey && !event.metaKey && !event.altKey) {
        event.preventDefault();
        const [dx, dy] = steps[event.key];
        editor.x = Math.min(Math.max(editor.x + dx, 0), ICON_W - 1);
        editor.y = Math.min(Math.max(editor.y + dy, 0), ICON_H - 1);
        drawEditor();
      } else if (event.key === ' ') {
        event.preventDefault();
        change((pixels) => {
          const at = editor.y * ICON_W + editor.x;
          pixels[at] = pixels[at] ? 0 : 1;
        });
      }
    });

    const dialog = $('editor');
    dialog.addEventListener('keydown', (event) => {
      const key = event.key.toLowerCase();
      const ctrl = event.ctrlKey || event.metaKey;
      if (ctrl && key === 'z' && !event.shiftKey) {
        event.preventDefault();
        undoRedo(editor.undo, editor.redo);
      } else if (ctrl && (key === 'y' || (key === 'z' && event.shiftKey))) {
        event.preventDefault();
        undoRedo(editor.redo, editor.undo);
      } else if (!ctrl && !event.altKey && ['p', 'e', 'i'].includes(key)) {
        event.preventDefault();
        ({ p: () => chooseTool('pencil'), e: () => chooseTool('eraser'), i: invert })[key]();
      }
    });
    dialog.addEventListener('close', () => {
      const opener = editor.opener;
      editor.stroke = null;
      if (!editor.applied && editor.undo.length > 0 && folder.has(editor.file)) {
        drafts.set(editor.file, { pixels: editor.pixels, undo: editor.undo, redo: editor.redo });
      }
      // The slots were drawn again if the icon was applied: go back to the slot of that file.
      const slot = [...document.querySelectorAll('#slots canvas.slot')].find(
        (canvas) => canvas.dataset.file === editor.file,
      );
      const target = opener && opener.isConnected ? opener : slot;
      if (target) {
        target.focus();
      }
    });

    const invert = () => change((pixels) => pixels.forEach((v, i) => (pixels[i] = v ? 0 : 1)));
    $('tool-pencil').addEventListener('click', () => chooseTool('pencil'));
    $('tool-eraser').addEventListener('click', () => chooseTool('eraser'));
    $('tool-invert').addEventListener('click', invert);
    $('tool-clear').addEventListener('click', () => change((pixels) => pixels.fill(0)));
    $('shift-up').addEventListener('click', () => shift(0, -1));
    $('shift-down').addEventListener('click', () => shift(0, 1));
    $('shift-left').addEventListener('click', () => shift(-1, 0));
    $('shift-right').addEventListener('click', () => shift(1, 0));
    $('undo').addEventListener('click', () => undoRedo(editor.undo, editor.redo));
    $('redo').addEventListener('click', () => undoRedo(editor.redo, editor.undo));
    $('editor-close').addEventListener('click', closeEditor);
    $('editor-revert').addEventListener('click', () =>
      work(() => {
        const pixels = filePixels(core.landedIcon(`${ICON_DIR}/${editor.file}`));
        change((now) => now.set(pixels));
      }),
    );
    $('editor-apply').addEventListener('click', () =>
      work(() => {
        const file = editor.file;
        core.writeIcon(`${ICON_DIR}/${file}`, editor.pixels);
        editor.applied = true;
        const entry = folder.get(file);
        const origin = entry.origin === 'drawn' ? 'drawn' : 'edited';
        folder.set(file, Object.assign({}, entry, { origin }));
        closeEditor();
        const note = `${file}: the edited icon was written; the folder was converted again.`;
        showNotes('pick-notes', [note]);
        convert();
      }),
    );
  }

  // ---- Inspect ----

  const fonts = []; // names in FONT_DIR, in the order they came

  async function addFontFiles(files) {
    const notes = [];
    core.makeDir(FONT_DIR);
    for (const { file, bytes } of await readAllPicked(files, notes)) {
      addFont(file.name, bytes, notes);
    }
    showNotes('font-notes', notes);
    inspect();
  }

  function addFont(name, bytes, notes) {
    if (fonts.includes(name)) {
      notes.push(`${name} replaces the font file of that name shown before.`);
    } else {
      fonts.push(name);
    }
    core.writeFile(`${FONT_DIR}/${name}`, bytes);
  }

  // The fonts the last run wrote, added to Inspect as if dropped there.
  function inspectRun() {
    const notes = [];
    core.makeDir(FONT_DIR);
    for (const name of [BIG_FONT, SMALL_FONT]) {
      const path = `${ICON_DIR}/${name}`;
      if (!core.exists(path)) {
        continue;
      }
      addFont(name, core.readFile(path), notes);
    }
    showNotes('font-notes', notes);
    inspect();
    $('inspect-heading').scrollIntoView();
  }

  function removeFont(name) {
    fonts.splice(fonts.indexOf(name), 1);
    removeIfThere(`${FONT_DIR}/${name}`);
  }

  function inspect() {
    freeUrls('inspect');
    showFontList();
    if (fonts.length === 0) {
      setText('info', '');
      setText('info-errors', '');
      $('font-slots').replaceChildren();
      $('extract-view').replaceChildren();
      showSheet([]);
      return;
    }
    const info = runProgram('zarnfont', ['info', '--', ...fonts], FONT_DIR, false);
    setText('info', info.out);
    setText('info-errors', info.err);

    const tables = [];
    const groups = $('font-slots');
    groups.replaceChildren();
    const scale = slotScale();
    for (const name of fonts) {
      const group = el('section', { className: 'font-group' }, [el('h4', { textContent: name })]);
      groups.append(group);
      let table;
      try {
        table = core.fontSlots(`${FONT_DIR}/${name}`);
      } catch (error) {
        // The core names the file by its path here; the page shows it by the name it came with,
        // as info does.
        const message = error.message.split(`${FONT_DIR}/`).join('');
        group.append(el('p', { className: 'file-refused', textContent: message }));
        continue;
      }
      tables.push({ name, table });
      const grid = el('div', { className: 'slot-grid' });
      table.slots.forEach((pixels, index) => {
        const canvas = el('canvas', { className: 'slot true-pixels' });
        canvas.dataset.font = table.kind;
        canvas.dataset.slot = String(index + 1);
        canvas.setAttribute('role', 'img');
        canvas.setAttribute('aria-label', `${name}, slot ${index + 1}`);
        paint(canvas, pixels, table.width, table.height);
        showAtDevicePixels(canvas, table.width, table.height, scale, scale);
        const caption = el('figcaption', { textContent: `${index + 1}` });
        grid.append(el('figure', { className: 'slot-card' }, [canvas, caption]));
      });
      const size = `The ${table.kind} table: ${table.width} x ${table.height} icons.`;
      group.append(hint(size), grid);
    }

    showExtracts(tables.filter((entry) => entry.table.kind === 'big').map((entry) => entry.name));
    showSheet(tables.map((entry) => entry.name));
  }

  function showFontList() {
    const list = $('font-list');
    list.replaceChildren(
      ...fonts.map((name) =>
        el('li', {}, [
          el('span', { className: 'file-name', textContent: name }),
          el('span', { className: 'file-actions' }, [
            removeButton(name, () => {
              removeFont(name);
              showNotes('font-notes', [`${name} was removed.`]);
              inspect();
            }),
          ]),
        ]),
      ),
    );
    $('fonts-empty').hidden = fonts.length > 0;
    $('fonts-clear').disabled = fonts.length === 0;
  }

  // Extract writes into a new folder beside its font file, where the other font files let it
  // check the round trip as it does at home: the folder it made is the one new entry there. The
  // folders of a round are removed at the start of the next, once info has run: the module may
  // still have its working directory in the last one, and a working directory cannot go.
  let extracted = [];

  function showExtracts(bigFonts) {
    for (const entry of extracted) {
      removeIfThere(`${FONT_DIR}/${entry}`);
    }
    extracted = [];
    const view = $('extract-view');
    view.replaceChildren();
    if (bigFonts.length === 0) {
      view.append(hint(NO_BIG_TABLE));
      return;
    }
    bigFonts.forEach((name, index) => {
      const before = new Set(core.list(FONT_DIR));
      const result = runProgram('zarnfont', ['extract', '--', name], FONT_DIR, false);
      const made = core.list(FONT_DIR).filter((entry) => !before.has(entry));
      const heading = el('h4', { textContent: `From ${name}` });
      const block = el('div', { className: 'extract' }, [heading]);
      if (result.out !== '') {
        block.append(el('pre', { className: 'output', textContent: result.out }));
      }
      if (result.err !== '') {
        block.append(el('pre', { className: 'output errors', textContent: result.err }));
      }
      if (made.length === 1) {
        const dir = `${FONT_DIR}/${made[0]}`;
        const bmps = core.list(dir);
        const zip = blobLink('inspect', zipOf(dir, bmps), 'application/zip', `${made[0]}.zip`, {
          className: 'button',
          textContent: `Download all as ${made[0]}.zip`,
        });
        const label = `The BMP files from ${name}`;
        const links = el('ul', { className: 'link-list', 'aria-label': label });
        for (const bmp of bmps) {
          const bytes = core.readFile(`${dir}/${bmp}`);
          const link = blobLink('inspect', bytes, 'image/bmp', bmp, { textContent: bmp });
          links.append(el('li', {}, [link]));
        }
        if (index === 0) {
          zip.id = 'extract-zip';
          links.id = 'extract-links';
        }
        block.append(el('p', { className: 'actions' }, [zip]), links);
      }
      extracted.push(...made);
      view.append(block);
    });
  }

  function showSheet(names) {
    freeUrls('sheet');
    const view = $('sheet-view');
    view.replaceChildren();
    if (names.length === 0) {
      view.append(hint('Add font files to make a picture of them.'));
      return;
    }
    freshDir(SHEET_DIR);
    const out = `${SHEET_DIR}/${baseName(names[0])}.png`;
    const scale = $('sheet-scale').value;
    const aspect = $('sheet-aspect').value;
    const args = ['export', '--png', out, '--scale', scale, '--aspect', aspect, '--', ...names];
    const result = runProgram('zarnfont', args, FONT_DIR, false);
    if (result.err !== '') {
      view.append(el('pre', { className: 'output errors', textContent: result.err }));
    }
    if (result.status !== 0 || !core.exists(out)) {
      return;
    }
    const bytes = core.readFile(out);
    const fileName = out.slice(SHEET_DIR.length + 1);
    const link = blobLink('sheet', bytes, 'image/png', fileName, {
      id: 'sheet-png',
      className: 'button',
      textContent: `Download ${fileName}`,
    });
    const alt = `Every slot of ${names.join(' and ')}`;
    const image = el('img', { src: link.href, alt, className: 'sheet true-pixels' });
    // Shown one picture pixel to one device pixel, as the file is.
    image.addEventListener('load', () => {
      showAtDevicePixels(image, image.naturalWidth, image.naturalHeight, 1, 1);
      alignToDevicePixels();
    });
    const actions = el('p', { className: 'actions' }, [link]);
    view.append(actions, el('div', { className: 'sheet-box' }, [image]));
  }

  // ---- Wiring ----

  // What was dropped, a dropped folder standing for the files directly in it, as bmpzarn takes
  // the files of the folder it runs in (its own folders inside are left as they are). A folder
  // the browser does not let the page read stays itself, and is then named as not readable.
  async function droppedFiles(files, entries) {
    if (entries.length !== files.length || entries.some((entry) => !entry)) {
      return files;
    }
    const taken = [];
    for (const [at, entry] of entries.entries()) {
      if (!entry.isDirectory) {
        taken.push(files[at]);
        continue;
      }
      try {
        taken.push(...(await folderFiles(entry)));
      } catch (error) {
        taken.push(files[at]);
      }
    }
    return taken;
  }

  async function folderFiles(folderEntry) {
    const reader = folderEntry.createReader();
    const found = [];
    for (;;) {
      const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
      if (batch.length === 0) {
        return found;
      }
      for (const child of batch.filter((inside) => inside.isFile)) {
        found.push(await new Promise((resolve, reject) => child.file(resolve, reject)));
      }
    }
  }

  function wireDrop(zoneId, onFiles) {
    const zone = $(zoneId);
    const input = $(zone.dataset.for);
    zone.addEventListener('dragover', (event) => {
      event.preventDefault();
      zone.classList.add('over');
    });
    // Moving over the zone's own label or field is no leaving.
    zone.addEventListener('dragleave', (event) => {
      if (!zone.contains(event.relatedTarget)) {
        zone.classList.remove('over');
      }
    });
    zone.addEventListener('drop', (event) => {
      event.preventDefault();
      zone.classList.remove('over');
      const files = [...event.dataTransfer.files];
      // The entries must be taken while the drop is being handled; they are read afterwards.
      const entries = [...event.dataTransfer.items].map((item) => item.webkitGetAsEntry?.());
      if (files.length > 0) {
        work(async () => onFiles(await droppedFiles(files, entries)));
      }
    });
    input.addEventListener('change', () => {
      const files = [...input.files];
      // Cleared so that picking the same file again is a change too.
      input.value = '';
      if (files.length > 0) {
        work(() => onFiles(files));
      }
    });
  }

  function wire() {
    wireDrop('icon-drop', addIconFiles);
    wireDrop('font-drop', addFontFiles);
    // Files dropped beside a zone would otherwise be opened by the browser in place of the page.
    window.addEventListener('dragover', (event) => event.preventDefault());
    window.addEventListener('drop', (event) => event.preventDefault());

    $('convert').addEventListener('click', () => work(convert));
    // A slot with an icon opens it in the editor, by a click or by Enter (or Space) on it.
    const openSlot = (canvas) => work(() => openEditor(canvas.dataset.file, canvas));
    $('slots').addEventListener('click', (event) => {
      const canvas = event.target.closest('canvas.slot[data-file]');
      if (canvas) {
        openSlot(canvas);
      }
    });
    $('slots').addEventListener('keydown', (event) => {
      const key = event.key === 'Enter' || event.key === ' ';
      if (key && event.target.matches('canvas.slot[data-file]')) {
        event.preventDefault();
        openSlot(event.target);
      }
    });
    $('new-icon').addEventListener('submit', (event) => {
      event.preventDefault();
      const name = $('new-icon-name').value.trim();
      work(() => newIcon(name));
    });
    $('pipe-run').addEventListener('change', () => work(convert));
    $('folder-clear').addEventListener('click', () =>
      work(() => {
        for (const name of folderNames()) {
          removeIcon(name);
        }
        showNotes('pick-notes', ['Every file was removed from the folder.']);
        convert();
      }),
    );
    $('aspect').addEventListener('change', layoutScreen);
    $('screen-zoom').addEventListener('change', layoutScreen);
    $('frame-first').addEventListener('click', () => goToFrame(0));
    $('frame-prev').addEventListener('click', () => goToFrame(frameAt - 1));
    $('frame-next').addEventListener('click', () => goToFrame(frameAt + 1));
    $('frame-last').addEventListener('click', () => goToFrame(frames.length - 1));
    $('screen').addEventListener('keydown', frameKeys);
    document.querySelector('.frames').addEventListener('keydown', frameKeys);
    // With nothing else focused, the arrows and Home/End step through the frames too.
    document.addEventListener('keydown', (event) => {
      if (event.target === document.body && !$('editor').open && !$('terminal-view').hidden) {
        frameKeys(event);
      }
    });

    $('fonts-clear').addEventListener('click', () =>
      work(() => {
        for (const name of [...fonts]) {
          removeFont(name);
        }
        showNotes('font-notes', ['Every font file was removed.']);
        inspect();
      }),
    );
    const resheet = () =>
      work(() => {
        if (fonts.length > 0) {
          inspect();
        }
      });
    $('sheet-scale').addEventListener('change', resheet);
    $('sheet-aspect').addEventListener('change', resheet);

    wireEditor();

    // Whatever moves the page's content (a note, an opened list of keys) moves the pixels too.
    new ResizeObserver(alignToDevicePixels).observe(document.querySelector('main'));
    window.addEventListener('resize', layoutScreen);
    // Zooming the page, or moving the window to a display of another density, changes the device
    // pixels a CSS pixel covers: everything drawn at device pixels is sized again.
    const resize = () =>
      work(() => {
        layoutScreen();
        if (core.exists(ICON_DIR)) {
          showSlots({ big: core.exists(`${ICON_DIR}/${BIG_FONT}`) }, landedIcons());
        }
        if (fonts.length > 0) {
          inspect();
        }
        sizePreview();
      });
    const watchRatio = () => {
      const query = window.matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`);
      query.addEventListener('change', () => {
        resize();
        watchRatio();
      }, { once: true });
    };
    watchRatio();
  }

  function start() {
    wire();
    showFrame();
    showSheet([]);
    $('extract-view').append(hint(NO_BIG_TABLE));
    work(async () => {
      try {
        core = await ZarnCore.load();
      } catch (error) {
        $('page-status').textContent = 'The converter could not start in this browser.';
        throw error;
      }
      core.makeDir(ICON_DIR);
      core.makeDir(FONT_DIR);
      showSlots({ big: false }, new Map());
      $('page-status').textContent =
        'Ready. Add icons or pictures to convert, or font files to inspect.';
    });
  }

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', start);
  } else {
    start();
  }
})();
