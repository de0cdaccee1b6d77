// ZarnCore: the page's one door to the C++ core. Every decision (slots, verdicts, the fonts'
// bytes) is made by the programs' own code in the module; this script only moves bytes between
// the page and the module's memory filesystem.
(function (root) {
  'use strict';

  const PROGRAMS = { bmpzarn: 0, zarnfont: 1 };
  const ICON_PIXELS = 64 * 72;
  const decoder = new TextDecoder('utf-8');
  const encoder = new TextEncoder();

  // Names in the order of their UTF-8 bytes, as the programs compare them.
  function byteOrder(a, b) {
    const x = encoder.encode(a);
    const y = encoder.encode(b);
    const common = Math.min(x.length, y.length);
    for (let i = 0; i < common; ++i) {
      if (x[i] !== y[i]) {
        return x[i] - y[i];
      }
    }
    return x.length - y.length;
  }

  function makeCore(module) {
    const fs = module.FS;

    // Calls fn with each string as a zero-ended UTF-8 copy in the module's memory.
    function withStrings(strings, fn) {
      const pointers = strings.map((text) => {
        const size = module.lengthBytesUTF8(text) + 1;
        const pointer = module._malloc(size);
        module.stringToUTF8(text, pointer, size);
        return pointer;
      });
      try {
        return fn(...pointers);
      } finally {
        pointers.forEach((pointer) => module._free(pointer));
      }
    }

    // The parts of the last call's answer, copied out of the module's memory.
    function reply() {
      const parts = [];
      const count = module._zarn_reply_parts();
      for (let i = 0; i < count; ++i) {
        const at = module._zarn_reply_part(i);
        parts.push(module.HEAPU8.slice(at, at + module._zarn_reply_part_size(i)));
      }
      return parts;
    }

    function text(bytes) {
      return decoder.decode(bytes);
    }

    function failure() {
      return new Error(text(reply()[0]));
    }

    // A process's descriptors close when it ends: a run leaves none open for the next.
    function closeLeftDescriptors() {
      fs.streams.forEach((stream, descriptor) => {
        if (stream && descriptor > 2) {
          fs.close(stream);
        }
      });
    }

    function isDirectory(path) {
      return fs.isDir(fs.lstat(path).mode);
    }

    function removeTree(path) {
      if (!core.exists(path)) {
        return;
      }
      if (!isDirectory(path)) {
        fs.unlink(path);
        return;
      }
      for (const name of core.list(path)) {
        removeTree(path.replace(/\/$/, '') + '/' + name);
      }
      fs.rmdir(path);
    }

    // A run works in a directory of its own, as a process would, and the programs change
    // directory as they go: the caller's is given back, so that a folder a run worked in can be
    // removed afterwards.
    function inCallersDirectory(call) {
      const before = fs.cwd();
      try {
        return call();
      } finally {
        try {
          fs.chdir(before);
        } catch (error) {
          fs.chdir('/'); // the caller's directory went during the call
        }
      }
    }

    const core = {
      writeFile(path, bytes) {
        fs.writeFile(path, bytes);
      },
      readFile(path) {
        return fs.readFile(path);
      },
      exists(path) {
        try {
          fs.lstat(path);
          return true;
        } catch (error) {
          return false;
        }
      },
      list(dir) {
        return fs
          .readdir(dir)
          .filter((name) => name !== '.' && name !== '..')
          .sort(byteOrder);
      },
      makeDir(path) {
        fs.mkdirTree(path);
      },
      removeTree,

      run(program, args, options = {}) {
        if (!(program in PROGRAMS)) {
          throw new Error('unknown program ' + program);
        }
        const cwd = options.cwd || fs.cwd();
        const terminal = Boolean(options.terminal) && program === 'bmpzarn';
        const argv = [program, ...args];
        const status = inCallersDirectory(() => withStrings([cwd, ...argv], (cwdPointer, ...argPointers) => {
          const table = module._malloc(4 * argPointers.length);
          try {
            module.HEAPU32.set(argPointers, table / 4);
            return module._zarn_run(PROGRAMS[program], argv.length, table, cwdPointer, terminal);
          } finally {
            module._free(table);
            closeLeftDescriptors();
          }
        }));
        if (status < 0) {
          throw failure();
        }
        const parts = reply();
        const frames = [];
        for (let i = 3; i + 1 < parts.length; i += 2) {
          frames.push({ pixels: parts[i], waited: parts[i + 1][0] === 1 });
        }
        return { status, stdout: parts[0], stderr: parts[1], account: text(parts[2]), frames };
      },

      iconSlots(dir) {
        const count = inCallersDirectory(() =>
          withStrings([dir], (pointer) => module._zarn_icon_slots(pointer)),
        );
        if (count < 0) {
          throw failure();
        }
        const parts = reply();
        const slots = [];
        for (let i = 0; i < count; ++i) {
          slots.push({ slot: i + 1, file: text(parts[2 * i]), dosName: text(parts[2 * i + 1]) });
        }
        return slots;
      },

      landedIcon(path) {
        const outcome = withStrings([path], (pointer) => module._zarn_landed_icon(pointer));
        if (outcome < 0) {
          throw failure();
        }
        const part = reply()[0];
        return outcome === 1 ? { pixels: part } : { refused: text(part) };
      },

      writeIcon(path, pixels) {
        if (pixels.length !== ICON_PIXELS) {
          throw new Error('an icon is 64 x 72 pixels');
        }
        const outcome = withStrings([path], (pointer) => {
          const at = module._malloc(ICON_PIXELS);
          try {
            module.HEAPU8.set(pixels, at);
            return module._zarn_write_icon(pointer, at);
          } finally {
            module._free(at);
          }
        });
        if (outcome < 0) {
          throw failure();
        }
      },

      fontSlots(path) {
        const table = withStrings([path], (pointer) => module._zarn_font_slots(pointer));
        if (table < 0) {
          throw failure();
        }
        const big = table === 0;
        return { kind: big ? 'big' : 'small', width: 64, height: big ? 72 : 36, slots: reply() };
      },
    };
    return core;
  }

  // The page carries the module's WebAssembly as text, one character a byte (node reads the
  // file beside the module instead).
  function bytesOf(text) {
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) {
      bytes[i] = text.charCodeAt(i);
    }
    return bytes;
  }

  let made = null;

  const ZarnCore = {
    // The core, made once: the module's instance and everything in its filesystem are shared by
    // every caller.
    load() {
      if (!made) {
        const factory = root.ZarnModule;
        const options = factory.wasmText ? { wasmBinary: bytesOf(factory.wasmText) } : {};
        made = factory(options).then(makeCore);
      }
      return made;
    },
  };

  root.ZarnCore = ZarnCore;
  if (typeof module === 'object' && module.exports) {
    module.exports = ZarnCore;
  }
})(typeof globalThis !== 'undefined' ? globalThis : this);
