// The playground: argcon.wasm and argbox.wasm run on the line typed in the page, live. The same file is
// the page's script and the script of the worker that runs long argbox lines off the main thread.
'use strict';

// ---- Running the modules

const moduleFiles = { argcon: 'argcon.wasm', argbox: 'argbox.wasm' };
const defaultModuleNames = {
  argcon: 'C:\\Program Files\\Orvanel\\argcon.exe',
  argbox: 'C:\\Program Files\\Orvanel\\argbox.exe',
};
// The file type standard output has for each output kind; "missing" has no handle at all.
const outputTypes = { console: 2, pipe: 3, file: 1, missing: 0 };
const standardOutput = 11;
const scriptUrl = self.document ? document.currentScript.src : self.location.href;
const compiled = {};

function compiledModule(program) {
  if (program instanceof WebAssembly.Module) return program;
  if (!compiled[program]) {
    compiled[program] = fetch(new URL(moduleFiles[program], scriptUrl))
      .then((response) => {
        if (!response.ok) throw new Error(`${moduleFiles[program]}: ${response.status}`);
        return response.arrayBuffer();
      })
      .then((bytes) => WebAssembly.compile(bytes));
  }
  return compiled[program];
}

// Thrown by the module's ExitProcess to end the run.
class ProcessExit {
  constructor(status) { this.status = status | 0; }
}

function asciiBytes(text) {
  return Uint8Array.from(text, (character) => character.charCodeAt(0) & 0xFF);
}

function bytesOf(value) {
  return typeof value === 'string' ? asciiBytes(value) : value;
}

// Runs program on a fresh instance and hands back what it did: its writes and boxes, its status and
// the instance, for reading what the run left in memory.
async function runModule(program, line, options = {}) {
  const module = await compiledModule(options.module ?? program);
  let memory = null;
  const bytesAt = (address, count) => new Uint8Array(memory.buffer, address, count).slice();
  const stringAt = (address) => {
    const all = new Uint8Array(memory.buffer);
    let end = address;
    while (all[end] !== 0) end++;
    return all.slice(address, end);
  };
  // Every write's bytes go into one growing area, and each write is kept as its place there: a line
  // can make tens of thousands of writes.
  let written = new Uint8Array(65536);
  let writtenLength = 0;
  const writePlaces = [];
  let memoryBytes = new Uint8Array(0);
  const run = { boxes: [], status: null, exports: null, bytesAt };
  const instance = await WebAssembly.instantiate(module, {
    page: {
      write_file: (handle, address, count) => {
        if (writtenLength + count > written.length) {
          const larger = new Uint8Array(Math.max(2 * written.length, writtenLength + count));
          larger.set(written.subarray(0, writtenLength));
          written = larger;
        }
        if (memoryBytes.buffer !== memory.buffer) memoryBytes = new Uint8Array(memory.buffer);
        for (let index = 0; index < count; index++) written[writtenLength + index] = memoryBytes[address + index];
        writePlaces.push(handle, writtenLength, count);
        writtenLength += count;
      },
      message_box: (owner, text, caption, style) =>
        run.boxes.push({ owner, text: stringAt(text), caption: new TextDecoder('windows-1252').decode(stringAt(caption)), style }),
      exit_process: (status) => { throw new ProcessExit(status); },
    },
  });
  const exports = instance.exports;
  memory = exports.memory;
  run.exports = exports;

  const put = (bytes) => {
    const address = exports.reserve(bytes.length + 1);
    const view = new Uint8Array(memory.buffer, address, bytes.length + 1);
    view.set(bytes);
    view[bytes.length] = 0;
    return address;
  };
  const keys = options.keys || [];
  const keyAddress = exports.reserve(keys.length * 16);
  const settings = {
    command_line: put(bytesOf(line)),
    module_file_name: put(bytesOf(options.moduleName ?? defaultModuleNames[program])),
  };
  const view = new DataView(memory.buffer);
  keys.forEach((key, index) => {
    const at = keyAddress + index * 16;
    view.setUint32(at, key.keyDown === false ? 0 : 1, true);
    view.setUint32(at + 4, (key.char || 0) & 0xFF, true);
    view.setUint32(at + 8, key.scan || 0, true);
    view.setUint32(at + 12, key.flags || 0, true);
  });
  const at = exports.settings();
  view.setUint32(at, settings.command_line, true);
  view.setUint32(at + 4, settings.module_file_name, true);
  view.setUint32(at + 8, options.codePage ?? 1252, true);
  view.setUint32(at + 12, outputTypes[options.output ?? 'file'], true);
  view.setUint32(at + 16, keyAddress, true);
  view.setUint32(at + 20, keys.length, true);
  try {
    exports.run();
  } catch (end) {
    if (!(end instanceof ProcessExit)) throw end;
    run.status = end.status;
  }
  // The writes to one handle: how many, the bytes of each, and all their bytes.
  run.writesTo = (handle) => {
    const places = [];
    for (let index = 0; index < writePlaces.length; index += 3) {
      if (writePlaces[index] === handle) places.push(writePlaces[index + 1], writePlaces[index + 2]);
    }
    const count = places.length / 2;
    const chunk = (index) => written.subarray(places[2 * index], places[2 * index] + places[2 * index + 1]);
    const everyWrite = count === writePlaces.length / 3;
    const all = everyWrite ? written.subarray(0, writtenLength) : joined(Array.from({ length: count }, (_, index) => chunk(index)));
    return { count, chunk, all };
  };
  return run;
}

function joined(chunks) {
  const all = new Uint8Array(chunks.reduce((sum, chunk) => sum + chunk.length, 0));
  let at = 0;
  for (const chunk of chunks) {
    all.set(chunk, at);
    at += chunk.length;
  }
  return all;
}

// argcon on line: standard output and its WriteFile calls, the status, and for the page the
// ArgumentList (element 0 included: how many, and each read when asked for, since a long line has
// thousands) and the second byte of a two-byte key code still pending.
async function runArgcon(line, options) {
  const run = await runModule('argcon', line, options);
  const writes = run.writesTo(standardOutput);
  // Nothing is allocated after the run, so views into its memory stay as they are.
  const memory = new Uint8Array(run.exports.memory.buffer);
  const argument = (index) => {
    const start = run.exports.argument(index);
    return memory.subarray(start, memory.indexOf(0, start));
  };
  return {
    stdout: writes.all, writes, status: run.status, argumentCount: run.exports.argument_count(), argument,
    pending: run.exports.pending_byte(),
  };
}

// argbox on line: the boxes it showed, the status, and for the page its parameters after the name.
async function runArgbox(line, options) {
  const run = await runModule('argbox', line, options);
  const parameters = [];
  let position = run.exports.next_parameter(0);
  for (;;) {
    position = run.exports.next_parameter(position);
    const length = run.exports.parameter_length();
    if (length === 0) break;
    parameters.push(run.bytesAt(run.exports.parameter_bytes(), length));
  }
  const boxes = run.boxes.map(({ text, caption, style }) => ({ text, caption, style }));
  return { boxes, status: run.status, parameters, owners: run.boxes.map((box) => box.owner) };
}

// argbox's rules rescan the line for every parameter, so its time grows with the square of their
// number: lines longer than 4 KiB, and shorter ones with very many words, run it in a worker of their
// own. Every parameter rescans the line up to it, so its work is about words × bytes / 2: the worst
// 4 KiB line (2047 one-byte words, a work of 4.2 million) takes about 20 ms here, a million about 5.
const mainThreadArgboxLimit = 4096;
const mainThreadArgboxWork = 1000000;

// The words of a line as runs of bytes above the space: a measure of argbox's work, not its rules.
function wordCount(bytes) {
  let count = 0;
  let inWord = false;
  for (const byte of bytes) {
    if (byte > 0x20 && !inWord) count++;
    inWord = byte > 0x20;
  }
  return count;
}

function argboxRunsInWorker(bytes) {
  return bytes.length > mainThreadArgboxLimit || wordCount(bytes) * bytes.length / 2 > mainThreadArgboxWork;
}

// Workers started ahead, each given the compiled module with its job; a job that is cancelled ends its
// worker, and its promise then never settles.
const idleWorkers = [];

async function argboxInWorker(line, options, job) {
  const worker = idleWorkers.pop() ?? new Worker(scriptUrl);
  // A worker ended after its answer was sent may still deliver that answer, which is then ignored.
  let ended = false;
  job.cancel = () => {
    ended = true;
    worker.terminate();
  };
  const module = await compiledModule('argbox');
  return new Promise((resolve, reject) => {
    worker.onmessage = (message) => {
      if (ended) return;
      job.cancel = () => {};
      // Each job's instance stays in its worker's heap until that worker collects its garbage, and
      // the memories of all instances share one reserve: a worker is ended after each job, and a
      // fresh one started ahead for the next.
      worker.terminate();
      idleWorkers.push(new Worker(scriptUrl));
      if (message.data.error) reject(new Error(message.data.error));
      else resolve(message.data.result);
    };
    worker.onerror = (error) => {
      worker.terminate();
      reject(new Error(error.message));
    };
    worker.postMessage({ line: bytesOf(line), options: { ...options, module } });
  });
}

function argboxJob(line, options) {
  const job = { cancel() {}, inWorker: argboxRunsInWorker(bytesOf(line)) };
  job.result = job.inWorker ? argboxInWorker(line, options, job) : runArgbox(line, options);
  return job;
}

if (!self.document) {
  self.onmessage = async (message) => {
    try {
      self.postMessage({ result: await runArgbox(message.data.line, message.data.options) });
    } catch (error) {
      self.postMessage({ error: String(error) });
    }
  };
} else {
  self.orvanel = {
    argcon: async (bytes, options = {}) => {
      const { stdout, writes, status } = await runArgcon(bytes, options);
      return { stdout, writes: Array.from({ length: writes.count }, (_, index) => writes.chunk(index)), status };
    },
    argbox: async (bytes, options = {}) => {
      const { boxes, status } = await argboxJob(bytes, options).result;
      return { boxes, status };
    },
  };
}

// ---- Bytes and text in a code page

const decoderLabels = {
  1252: 'windows-1252', 65001: 'utf-8', 932: 'shift_jis', 936: 'gbk', 949: 'euc-kr', 950: 'big5',
};
// The lead bytes the programs step by, for the byte view and the typed characters.
const leadByteRanges = {
  932: [[0x81, 0x9F], [0xE0, 0xFC]], 936: [[0x81, 0xFE]], 949: [[0x81, 0xFE]], 950: [[0x81, 0xFE]],
  1361: [[0x81, 0xD3], [0xD8, 0xDE], [0xE0, 0xF9]],
};

function isLeadByte(codePage, byte) {
  return (leadByteRanges[codePage] || []).some(([low, high]) => byte >= low && byte <= high);
}

// What a character typed in the page is in the code page: made once per code page by decoding every
// byte and every two-byte character. Johab has no decoder in the browser: there only ASCII is typed.
const encoders = {};
function encoderFor(codePage) {
  if (encoders[codePage]) return encoders[codePage];
  const table = new Map();
  const label = decoderLabels[codePage];
  if (codePage === 65001) {
    const utf8 = new TextEncoder();
    return (encoders[codePage] = (character) => utf8.encode(character));
  }
  if (label) {
    const decoder = new TextDecoder(label);
    for (let byte = 0xFF; byte >= 0x01; byte--) {
      if (isLeadByte(codePage, byte)) {
        for (let trail = 0x40; trail <= 0xFE; trail++) {
          const character = decoder.decode(Uint8Array.of(byte, trail));
          if ([...character].length === 1 && character !== '\uFFFD') table.set(character, [byte, trail]);
        }
      } else {
        const character = decoder.decode(Uint8Array.of(byte));
        if (character !== '\uFFFD') table.set(character, [byte]);
      }
    }
  } else {
    for (let byte = 0x01; byte < 0x80; byte++) table.set(String.fromCharCode(byte), [byte]);
  }
  return (encoders[codePage] = (character) => table.get(character));
}

// The line the page's field holds: \t, \r, \n and \xNN are escapes, every other character is its
// bytes in the code page. A backslash before anything else is a backslash. Characters the code page
// cannot write, and \x00, are reported and left out.
function parseLine(text, codePage) {
  const bytes = new Uint8Array(4 * text.length);
  let length = 0;
  const problems = [];
  const encode = encoderFor(codePage);
  const ascii = asciiBytesFor(codePage);
  const named = { t: 9, r: 13, n: 10 };
  for (let at = 0; at < text.length;) {
    const unit = text.charCodeAt(at);
    if (unit < 0x80 && unit !== 0x5C && ascii[unit] !== 0) {
      bytes[length++] = ascii[unit];
      at++;
      continue;
    }
    if (unit === 0x5C && named[text[at + 1]] !== undefined) {
      bytes[length++] = named[text[at + 1]];
      at += 2;
      continue;
    }
    const hex = unit === 0x5C && /^x[0-9A-Fa-f]{2}/.test(text.slice(at + 1, at + 4));
    if (hex) {
      const byte = parseInt(text.slice(at + 2, at + 4), 16);
      if (byte === 0) problems.push('\\x00 would end the line');
      else bytes[length++] = byte;
      at += 4;
      continue;
    }
    const character = String.fromCodePoint(text.codePointAt(at));
    const encoded = encode(character);
    if (encoded) for (const byte of encoded) bytes[length++] = byte;
    else problems.push(`${character} has no bytes in code page ${codePage}`);
    at += character.length;
  }
  return { bytes: bytes.slice(0, length), problems };
}

// The byte of each ASCII character that is one byte in the code page, 0 for the others: the quick
// way through a long line.
const asciiTables = {};
function asciiBytesFor(codePage) {
  if (!asciiTables[codePage]) {
    const encode = encoderFor(codePage);
    asciiTables[codePage] = Uint8Array.from({ length: 0x80 }, (_, unit) => {
      const encoded = unit === 0 ? undefined : encode(String.fromCharCode(unit));
      return encoded && encoded.length === 1 ? encoded[0] : 0;
    });
  }
  return asciiTables[codePage];
}

const escapeNames = { 9: '\\t', 13: '\\r', 10: '\\n' };
function hexByte(byte) {
  return byte.toString(16).toUpperCase().padStart(2, '0');
}

// bytes as the field takes them back: printable ASCII as it is (a backslash before t, r, n or x as
// \x5C), the other bytes as escapes.
function escapedLine(bytes) {
  let text = '';
  bytes.forEach((byte, index) => {
    const next = String.fromCharCode(bytes[index + 1] ?? 0);
    if (escapeNames[byte]) text += escapeNames[byte];
    else if (byte === 0x5C && /[trnx]/.test(next)) text += '\\x5C';
    else if (byte >= 0x20 && byte < 0x7F) text += String.fromCharCode(byte);
    else text += `\\x${hexByte(byte)}`;
  });
  return text;
}

function hexBytes(bytes, limit = Infinity) {
  const shown = Array.from(bytes.subarray(0, limit), hexByte).join(' ');
  return bytes.length > limit ? `${shown} … (${bytes.length} bytes)` : shown;
}

// bytes as text of the code page, control bytes as their pictures so that they can be seen.
function textOf(bytes, codePage) {
  const label = decoderLabels[codePage];
  const text = label ? new TextDecoder(label).decode(bytes) : Array.from(bytes, (byte) =>
    byte < 0x80 ? String.fromCharCode(byte) : `\\x${hexByte(byte)}`).join('');
  return text.replace(/[\x00-\x1F\x7F]/g, (control) =>
    control === '\x7F' ? '\u2421' : String.fromCharCode(0x2400 + control.charCodeAt(0)));
}

// Standard output as it arrives: CR and LF shown as marks, a line break after each LF.
function visibleOutput(bytes, codePage) {
  return textOf(bytes, codePage).replace(/\u240D/g, '<CR>').replace(/\u240A/g, '<LF>\n');
}

// ---- Keys: a browser key event as the key record a Windows console delivers

// Scan codes of set 1 by physical key; the keys in enhancedScanCodes carry ENHANCED_KEY.
const scanCodes = {
  Escape: 0x01, Minus: 0x0C, Equal: 0x0D, Backspace: 0x0E, Tab: 0x0F, BracketLeft: 0x1A, BracketRight: 0x1B,
  Enter: 0x1C, ControlLeft: 0x1D, Semicolon: 0x27, Quote: 0x28, Backquote: 0x29, ShiftLeft: 0x2A,
  Backslash: 0x2B, Comma: 0x33, Period: 0x34, Slash: 0x35, ShiftRight: 0x36, NumpadMultiply: 0x37,
  AltLeft: 0x38, Space: 0x39, CapsLock: 0x3A, NumLock: 0x45, ScrollLock: 0x46, Numpad7: 0x47, Numpad8: 0x48,
  Numpad9: 0x49, NumpadSubtract: 0x4A, Numpad4: 0x4B, Numpad5: 0x4C, Numpad6: 0x4D, NumpadAdd: 0x4E,
  Numpad1: 0x4F, Numpad2: 0x50, Numpad3: 0x51, Numpad0: 0x52, NumpadDecimal: 0x53, IntlBackslash: 0x56,
  F11: 0x57, F12: 0x58,
};
'1234567890'.split('').forEach((digit, index) => { scanCodes[`Digit${digit}`] = 0x02 + index; });
['QWERTYUIOP', 'ASDFGHJKL', 'ZXCVBNM'].forEach((row, rowIndex) => {
  row.split('').forEach((letter, index) => { scanCodes[`Key${letter}`] = [0x10, 0x1E, 0x2C][rowIndex] + index; });
});
for (let number = 1; number <= 10; number++) scanCodes[`F${number}`] = 0x3A + number;
const enhancedScanCodes = {
  NumpadEnter: 0x1C, ControlRight: 0x1D, NumpadDivide: 0x35, AltRight: 0x38, Home: 0x47, ArrowUp: 0x48,
  PageUp: 0x49, ArrowLeft: 0x4B, ArrowRight: 0x4D, End: 0x4F, ArrowDown: 0x50, PageDown: 0x51, Insert: 0x52,
  Delete: 0x53, MetaLeft: 0x5B, MetaRight: 0x5C, ContextMenu: 0x5D,
};
const keyFlags = {
  RIGHT_ALT_PRESSED: 0x1, LEFT_ALT_PRESSED: 0x2, RIGHT_CTRL_PRESSED: 0x4, LEFT_CTRL_PRESSED: 0x8,
  SHIFT_PRESSED: 0x10, NUMLOCK_ON: 0x20, SCROLLLOCK_ON: 0x40, CAPSLOCK_ON: 0x80, ENHANCED_KEY: 0x100,
};
const controlCharacters = { BracketLeft: 27, Backslash: 28, BracketRight: 29, Digit6: 30, Minus: 31, Digit2: 0 };

function characterOf(event, codePage) {
  if (event.key === 'Enter') return event.ctrlKey ? 10 : 13;
  if (event.key === 'Backspace') return event.ctrlKey ? 127 : 8;
  if (event.key === 'Tab') return event.ctrlKey ? 0 : 9;
  if (event.key === 'Escape') return 27;
  if (event.ctrlKey && !event.altKey) {
    if (/^Key[A-Z]$/.test(event.code)) return event.code.charCodeAt(3) - 64;
    if (event.code in controlCharacters) return controlCharacters[event.code];
    if (event.code === 'Space') return 32;
    return 0;
  }
  if ([...event.key].length !== 1) return 0;
  const bytes = encoderFor(codePage)(event.key);
  return bytes && bytes.length === 1 ? bytes[0] : 0;
}

function keyRecord(event, codePage) {
  let flags = 0;
  if (event.shiftKey) flags |= keyFlags.SHIFT_PRESSED;
  if (event.ctrlKey) flags |= event.code === 'ControlRight' ? keyFlags.RIGHT_CTRL_PRESSED : keyFlags.LEFT_CTRL_PRESSED;
  if (event.altKey) flags |= event.code === 'AltRight' ? keyFlags.RIGHT_ALT_PRESSED : keyFlags.LEFT_ALT_PRESSED;
  if (event.getModifierState('AltGraph')) flags |= keyFlags.RIGHT_ALT_PRESSED | keyFlags.LEFT_CTRL_PRESSED;
  if (event.getModifierState('NumLock')) flags |= keyFlags.NUMLOCK_ON;
  if (event.getModifierState('ScrollLock')) flags |= keyFlags.SCROLLLOCK_ON;
  if (event.getModifierState('CapsLock')) flags |= keyFlags.CAPSLOCK_ON;
  let scan = scanCodes[event.code] ?? 0;
  if (event.code in enhancedScanCodes) {
    scan = enhancedScanCodes[event.code];
    flags |= keyFlags.ENHANCED_KEY;
  }
  return { keyDown: true, char: characterOf(event, codePage), scan, flags };
}

function flagNames(flags) {
  const names = Object.keys(keyFlags).filter((name) => flags & keyFlags[name]);
  return names.length ? names.join(' | ') : 'none';
}

// ---- The page

if (self.document) {
  const $ = (id) => document.getElementById(id);
  const element = (tag, text, className) => {
    const made = document.createElement(tag);
    if (text !== undefined) made.textContent = text;
    if (className) made.className = className;
    return made;
  };
  // Each list shows this many rows at first, about what its scrolling area holds, and sums up the
  // rest on a last row whose button shows more; standard output its first lines. Laying out the page
  // costs about 0.1 ms a row here, so a 32767-byte line still answers within a frame. What the user
  // asked to see stays shown until the page is loaded again.
  const shown = { arguments: 20, writes: 20, parameters: 20, stdout: 40 };
  const moreRows = 200;
  const hexLimit = 512;
  let generation = 0;
  let argboxRunning = { cancel() {} };
  // The last views drawn, drawn again when more of them is asked for.
  let argconShown = () => {};
  let boxShown = () => {};

  const settings = () => {
    const codePage = Number($('code-page').value);
    const line = parseLine($('line').value, codePage);
    const moduleName = parseLine($('module-name').value, codePage);
    return { codePage, line, moduleName, output: $('output').value };
  };

  // Writing a text anew makes the browser lay it out again, even when it is the same.
  function setText(target, text) {
    if (target.textContent !== text) target.textContent = text;
  }

  function setHidden(target, hidden) {
    if (target.hidden !== hidden) target.hidden = hidden;
  }

  function showStatus(target, status) {
    setText(target, status === null ? '—' : `${status} (0x${(status >>> 0).toString(16).toUpperCase()})`);
  }

  // Makes the children of container the rows rowAt(index) describes for index below count, each as
  // { key, make }, where key is all the row shows; the rest is summed up by a last row made by
  // moreRow(text, button). A row whose key is unchanged is kept as it is.
  function showRows(container, name, count, rowAt, moreRow) {
    const limit = Math.min(count, shown[name]);
    const rows = Array.from({ length: limit }, (_, index) => rowAt(index));
    if (count > limit) {
      rows.push({ key: `more ${count - limit}`, make: () => moreRow(`… ${count - limit} more `, moreButton(name)) });
    }
    rows.forEach(({ key, make }, index) => {
      const old = container.children[index];
      if (old?.rowKey === key) return;
      const made = make();
      made.rowKey = key;
      if (old) old.replaceWith(made);
      else container.append(made);
    });
    while (container.children.length > rows.length) container.lastElementChild.remove();
  }

  function moreButton(name) {
    const button = element('button', `show ${moreRows} more`, 'more');
    button.type = 'button';
    button.addEventListener('click', () => {
      const list = button.closest('tbody, ol, section');
      shown[name] += moreRows;
      (name === 'parameters' ? boxShown : argconShown)();
      // The row that held the button is gone: the focus goes on to the next one, if more is left.
      list.querySelector(`button.more[data-list="${name}"]`)?.focus();
    });
    button.dataset.list = name;
    return button;
  }

  function showArgcon(result, codePage) {
    showRows($('arguments'), 'arguments', result.argumentCount, (index) => {
      const bytes = result.argument(index);
      const cells = [index === 0 ? '0 (never shown)' : String(index), textOf(bytes, codePage), hexBytes(bytes, 64) || '(empty)'];
      return {
        key: cells.join('\0'),
        make: () => {
          const row = element('tr', undefined, index === 0 ? 'never-shown' : '');
          row.append(element('td', cells[0]), element('td', cells[1], 'text'), element('td', cells[2], 'hex'));
          return row;
        },
      };
    }, (text, button) => {
      const cell = element('td', text);
      cell.colSpan = 3;
      cell.append(button);
      const row = element('tr');
      row.append(cell);
      return row;
    });
    const count = result.argumentCount - 1;
    setText($('argument-count'), `${count} argument${count === 1 ? '' : 's'} shown, and element 0`);

    // Standard output up to its shown lines, and at most 64 bytes a line.
    const stdout = result.stdout;
    let end = 0;
    for (let lines = 0; lines < shown.stdout && end < stdout.length; lines++) {
      const lineEnd = stdout.indexOf(0x0A, end);
      end = lineEnd < 0 ? stdout.length : lineEnd + 1;
    }
    end = Math.min(end, 64 * shown.stdout);
    setText($('stdout'), visibleOutput(stdout.subarray(0, end), codePage) +
      (stdout.length > end ? `\n… ${stdout.length - end} more bytes` : ''));
    setHidden($('stdout-more'), stdout.length <= end);
    setText($('stdout-size'), `${stdout.length} bytes`);

    const writes = result.writes;
    showRows($('writes'), 'writes', writes.count, (index) => {
      const chunk = writes.chunk(index);
      const text = `WriteFile #${index + 1}: ${chunk.length} byte${chunk.length === 1 ? '' : 's'}: ${hexBytes(chunk, 24)}`;
      return { key: text, make: () => element('li', text) };
    }, (text, button) => {
      const item = element('li', text, 'more-row');
      item.append(button);
      return item;
    });
    showStatus($('argcon-status'), result.status);
  }

  function showBox(result, codePage) {
    const box = result.boxes[0];
    setText($('box-caption'), box ? box.caption : '');
    setText($('box-text'), box ? textOf(box.text, codePage) : '');
    const information = box !== undefined && (box.style & 0x40) !== 0;
    setHidden($('box-icon'), !information);
    setText($('box-style'), box ? `owner ${result.owners[0] || '0 (none)'}, style 0x${box.style.toString(16).toUpperCase()}` +
      (information ? ' (MB_OK | MB_ICONINFORMATION)' : '') : '');
    showRows($('parameters'), 'parameters', result.parameters.length, (index) => {
      const bytes = result.parameters[index];
      const text = textOf(bytes, codePage);
      const hex = hexBytes(bytes, 64);
      return {
        key: `${text}\0${hex}`,
        make: () => {
          const item = element('li');
          item.append(element('span', text, 'text'), element('span', hex, 'hex'));
          return item;
        },
      };
    }, (text, button) => {
      const item = element('li', text, 'more-row');
      item.append(button);
      return item;
    });
    const count = result.parameters.length;
    setText($('parameter-count'), `${count} parameter${count === 1 ? '' : 's'}`);
    showStatus($('argbox-status'), result.status);
  }

  function setWorking(working) {
    $('argbox').classList.toggle('working', working);
    setHidden($('argbox-working'), !working);
  }

  async function update() {
    const current = ++generation;
    const { codePage, line, moduleName, output } = settings();
    setText($('line-bytes'), `${line.bytes.length} bytes: ${hexBytes(line.bytes, hexLimit)}`);
    setText($('line-escaped'), escapedLine(line.bytes.subarray(0, 4 * hexLimit)));
    setText($('problems'), [...line.problems, ...moduleName.problems].join('; '));
    const options = { codePage, output, moduleName: moduleName.bytes };

    argboxRunning.cancel();
    argboxRunning = argboxJob(line.bytes, { codePage, moduleName: moduleName.bytes });
    setWorking(argboxRunning.inWorker);
    const boxResult = argboxRunning.result;

    const consoleResult = await runArgcon(line.bytes, options);
    if (current !== generation) return;
    argconShown = () => showArgcon(consoleResult, codePage);
    argconShown();

    const result = await boxResult;
    if (current !== generation) return;
    setWorking(false);
    boxShown = () => showBox(result, codePage);
    boxShown();
  }

  async function pressKey(event) {
    if (event.key === 'Tab' && !event.ctrlKey && !event.altKey) return;   // Tab moves on, as everywhere
    event.preventDefault();
    const { codePage, line, moduleName, output } = settings();
    const record = keyRecord(event, codePage);
    const result = await runArgcon(line.bytes, { codePage, output, moduleName: moduleName.bytes, keys: [record] });
    $('key-name').textContent = `${event.code || event.key}`;
    $('key-char').textContent = String(record.char);
    $('key-scan').textContent = `0x${hexByte(record.scan)}`;
    $('key-flags').textContent = flagNames(record.flags);
    showStatus($('key-status'), result.status);
    $('key-pending').textContent = result.pending === -1 ? 'none' : String(result.pending);
  }

  function start() {
    idleWorkers.push(new Worker(scriptUrl));
    $('module-name').value = escapedLine(asciiBytes(defaultModuleNames.argcon));
    // A run that fails (the browser out of memory for a new instance, say) says so, rather than
    // leaving the page at "working".
    const answer = () => update().catch((error) => {
      setWorking(false);
      $('problems').textContent = String(error);
    });
    for (const id of ['line', 'code-page', 'output', 'module-name']) $(id).addEventListener('input', answer);
    $('key-area').addEventListener('keydown', pressKey);
    $('stdout-more').addEventListener('click', () => {
      shown.stdout += moreRows;
      argconShown();
    });
    answer();
  }
  document.addEventListener('DOMContentLoaded', start);
}
