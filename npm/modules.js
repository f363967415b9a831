// The programs' modules: read and compiled once; a run of a program gets an instance of its own, the
// quoting, the splitting and the explanation run on the one instance of the explain module kept for
// them. What a run is handed (the
// settings, the key records) is laid out by the numbers the module itself exports ("page_numbers"),
// so this side holds no copy of the C++ side's layout, handles or flags.
//
// A module imports its memory. Each module has one memory in each thread (the page's, a worker's),
// cleared before every call: a fresh memory for every instance would be a fresh reservation of address
// space each time, which a browser gives back only when it collects the old instance, and a long series
// of runs can then find none left. Once a module is loaded, every call on it runs at once and whole,
// from start to end, so calls made together take the memory one after another, in their order.

// Each module beside this file, named in full so that a bundler finds it.
const moduleUrls = {
  argcon: new URL('./argcon.wasm', import.meta.url),
  argbox: new URL('./argbox.wasm', import.meta.url),
  explain: new URL('./explain.wasm', import.meta.url),
};
// How a module's bytes are read from its URL: fetched, unless node.js sets another way.
let readModule = async (url) => {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: ${response.status}`);
  return response.arrayBuffer();
};
export function readModulesWith(read) {
  readModule = read;
}
export const defaultModuleNames = {
  argcon: 'C:\\Program Files\\Orvanel\\argcon.exe',
  argbox: 'C:\\Program Files\\Orvanel\\argbox.exe',
};
// The file type standard output has for each output kind; "missing" has no handle at all.
export const outputFileTypes = { console: 'file_type.char', pipe: 'file_type.pipe', file: 'file_type.disk', missing: 'file_type.unknown' };
const compiled = {};

// The pages of memory a module's binary asks for: the least size of the memory it imports.
function importedMemoryPages(binary) {
  const bytes = new Uint8Array(binary);
  let at = 8;
  const number = () => {
    let value = 0;
    for (let shift = 0; ; shift += 7) {
      const byte = bytes[at++];
      value += (byte & 0x7F) * 2 ** shift;
      if (byte < 0x80) return value;
    }
  };
  const skipName = () => {
    const length = number();
    at += length;
  };
  while (at < bytes.length) {
    const section = bytes[at++];
    const end = number() + at;
    if (section === 2) {
      for (let count = number(); count > 0; count--) {
        skipName();
        skipName();
        const kind = bytes[at++];
        if (kind === 2) {
          number();   // the limits' flags; the least size comes first
          return number();
        }
        if (kind !== 0) throw new Error(`the module imports something other than functions and its memory (kind ${kind})`);
        number();
      }
    }
    at = end;
  }
  throw new Error('the module imports no memory');
}

// The compiled module of program ('argcon', 'argbox' or 'explain') and the pages of memory it needs:
// { module, pages }.
export function compiledProgram(program) {
  compiled[program] ??= readModule(moduleUrls[program])
    .then(async (bytes) => ({ module: await WebAssembly.compile(bytes), pages: importedMemoryPages(bytes) }));
  return compiled[program];
}

// In a worker: program as the page compiled it (compiledProgram), used in place of fetching it again.
export function adoptProgram(program, made) {
  compiled[program] ??= Promise.resolve(made);
}

// Each module of this thread, once loaded: { module, memory, kept, image, heapStart, described,
// numbers }, kept the exports of the instance that quotes and explains, image the first bytes of its
// memory up to the end of its static data as they are before any call, heapStart where its heap
// begins, described what readNumbers reads of it and numbers its numbers by name.
const loaded = {};
const loading = {};

// program's module of this thread, loaded (see loaded).
export function loadedProgram(program) {
  loading[program] ??= compiledProgram(program).then(async ({ module, pages }) => {
    const memory = new WebAssembly.Memory({ initial: pages });
    const { exports } = await WebAssembly.instantiate(module, imports({ boxes: [], memory }, memory));
    const image = new Uint8Array(memory.buffer).slice(0, exports.static_end());
    const described = readNumbers(exports, memory);
    loaded[program] = { module, memory, kept: exports, image, heapStart: exports.heap_end(), described, numbers: described.numbers };
    return loaded[program];
  });
  return loading[program];
}

// program's module, which must be loaded already.
function loadedNow(program) {
  const place = loaded[program];
  if (!place) throw new Error(`${program}.wasm is not loaded yet`);
  return place;
}

// The kept instance's exports of program, on its memory made as a fresh instance has it: the heap the
// call before used cleared and the static data as they were at first (the stack below its pointer is
// left: nothing reads it before writing it).
function keptInstance(program) {
  const { kept, image, heapStart } = loadedNow(program);
  const { bytes } = memoryView(program);
  bytes.fill(0, heapStart, kept.heap_end());
  bytes.set(image);
  return kept;
}

// Views of all of program's memory, bytes and 32-bit words, made again only when the memory has grown
// (which leaves the old ones with no bytes).
const memoryViews = {};
function memoryView(program) {
  let views = memoryViews[program];
  if (views === undefined || views.bytes.length === 0) {
    const { buffer } = loadedNow(program).memory;
    views = memoryViews[program] = { bytes: new Uint8Array(buffer), words: new Uint32Array(buffer) };
  }
  return views;
}

// A fresh instance of program for a run (of run's imports), on its memory cleared whole.
function freshInstance(program, run) {
  const { module, memory } = loadedNow(program);
  new Uint8Array(memory.buffer).fill(0);
  return new WebAssembly.Instance(module, imports(run, memory)).exports;
}

const typedArrayLength = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(Uint8Array.prototype), 'length').get;
const typedArraySet = Object.getPrototypeOf(Uint8Array.prototype).set;

// length bytes of bytes (a Uint8Array) from start, in a new Uint8Array of up to 64 bytes: the engine
// keeps one that short in its own heap, where a new one costs little, and the bytes are copied faster
// one by one than through a view and a call of set.
function shortCopy(bytes, start, length) {
  const copy = new Uint8Array(length);
  for (let index = 0; index < length; index++) copy[index] = bytes[start + index];
  return copy;
}

// A way to copy bytes (a Uint8Array) into Uint8Arrays of their own: up to 64 bytes as shortCopy makes
// them, up to 4 KiB in shared blocks of 8 KiB, one after another, a block given up when the next copy
// does not fit in it (or when it was transferred away), and longer ones with a buffer of their own, as
// Node lays out its small Buffers. A Uint8Array of more than 64 bytes with a buffer of its own is memory
// the engine must get for it, which would cost a 100-byte line more than the rest of a call. Throws for
// bytes whose buffer is detached.
export function blockCopier() {
  const blockSize = 8192;
  let block = new ArrayBuffer(blockSize);
  let used = 0;
  return (bytes) => {
    const length = typedArrayLength.call(bytes);
    let copy;
    if (length === 0) {
      copy = new Uint8Array(0);
    } else if (length <= 64) {
      return shortCopy(bytes, 0, length);
    } else if (length > blockSize / 2) {
      copy = new Uint8Array(length);
    } else {
      if (used + length > block.byteLength) {
        block = new ArrayBuffer(blockSize);
        used = 0;
      }
      copy = new Uint8Array(block, used, length);
      used += length;
    }
    typedArraySet.call(copy, bytes);
    return copy;
  };
}

// The copies that the calls give back, out of the modules' memory.
const resultCopy = blockCopier();

// The bytes of a module's memory (bytes, a view of all of it) from start to end, as a copy to give
// back.
function copiedOut(bytes, start, end) {
  return end - start <= 64 ? shortCopy(bytes, start, end - start) : resultCopy(bytes.subarray(start, end));
}

// Thrown by the module's ExitProcess to end the run.
class ProcessExit {
  constructor(status) { this.status = status | 0; }
}

function stringAt(memory, address) {
  const all = new Uint8Array(memory.buffer);
  return all.slice(address, all.indexOf(0, address));
}

// The numbers of one instance, by name, the known code pages they describe
// ([{ id, maxCharSize, leadBytes: [[low, high], ...] }]), the key flags and the box styles by name.
function readNumbers(exports, memory) {
  const view = new DataView(memory.buffer);
  const numbers = {};
  for (let at = exports.page_numbers(); view.getUint32(at, true) !== 0; at += 8) {
    const name = String.fromCharCode(...stringAt(memory, view.getUint32(at, true)));
    numbers[name] = view.getUint32(at + 4, true);
  }
  const codePages = [];
  for (let index = 0; index < numbers['code_pages.count']; index++) {
    const at = exports.known_code_pages() + index * numbers['code_pages.size'];
    const leadBytes = [];
    const pairs = at + numbers['code_page.lead_bytes'];
    for (let pair = 0; pair + 1 < numbers['code_page.lead_bytes.size']; pair += 2) {
      const low = view.getUint8(pairs + pair);
      const high = view.getUint8(pairs + pair + 1);
      if (low === 0 || high === 0) break;
      leadBytes.push([low, high]);
    }
    const maxCharSize = view.getUint32(at + numbers['code_page.max_char_size'], true);
    codePages.push({ id: view.getUint32(at + numbers['code_page.id'], true), maxCharSize, leadBytes: maxCharSize > 1 ? leadBytes : [] });
  }
  // The numbers of one family (key_flag.*, box_style.*) by their own names.
  const family = (prefix) => Object.fromEntries(Object.entries(numbers).filter(([name]) => name.startsWith(prefix))
    .map(([name, value]) => [name.slice(prefix.length), value]));
  const keyFlags = family('key_flag.');
  const boxStyles = family('box_style.');
  // A name the module does not export is a module built from other sources than the page: said at
  // once, rather than read as undefined.
  const named = new Proxy(numbers, {
    get(all, name) {
      if (!(name in all)) throw new Error(`the module exports no number named ${String(name)}`);
      return all[name];
    },
  });
  return { numbers: named, codePages, keyFlags, boxStyles };
}

function imports(run, memory) {
  let memoryBytes = new Uint8Array(0);
  return {
    env: { memory },
    page: {
      write_file: (handle, address, count) => {
        if (memoryBytes.buffer !== run.memory.buffer) memoryBytes = new Uint8Array(run.memory.buffer);
        run.write(handle, memoryBytes, address, count);
      },
      message_box: (owner, text, caption, style) => run.boxes.push({
        owner, text: stringAt(run.memory, text), caption: new TextDecoder('windows-1252').decode(stringAt(run.memory, caption)), style,
      }),
      exit_process: (status) => { throw new ProcessExit(status); },
    },
  };
}

// The numbers of program's module (see readNumbers), read once, as the module is loaded.
export async function moduleNumbers(program) {
  return (await loadedProgram(program)).described;
}

// Runs program on a fresh instance with the line and options (bytes already checked: a Uint8Array
// line and moduleName without a 0, a known codePage and output kind, key records as numbers) and hands
// back what read(run) takes of what it did: its writes and boxes, its status, and the instance's
// exports and memory for reading what the run left there, which only read may do.
export async function runModule(program, line, options, read) {
  await loadedProgram(program);
  return runNow(program, line, options, read);
}

function runNow(program, line, { codePage, output = 'file', keys = [], moduleName }, read) {
  const { memory, numbers } = loadedNow(program);
  // Every write's bytes go into one growing area, and each write is kept as its place there: a line
  // can make tens of thousands of writes.
  let written = new Uint8Array(65536);
  let writtenLength = 0;
  const writePlaces = [];
  const run = {
    boxes: [], status: null, exports: null, memory: null,
    write(handle, memoryBytes, address, count) {
      if (writtenLength + count > written.length) {
        const larger = new Uint8Array(Math.max(2 * written.length, writtenLength + count));
        larger.set(written.subarray(0, writtenLength));
        written = larger;
      }
      for (let index = 0; index < count; index++) written[writtenLength + index] = memoryBytes[address + index];
      writePlaces.push(handle, writtenLength, count);
      writtenLength += count;
    },
  };
  const exports = freshInstance(program, run);
  run.exports = exports;
  run.memory = memory;

  const commandLine = put(program, exports, line);
  const moduleFileName = put(program, exports, moduleName);
  const keyAddress = exports.reserve(keys.length * numbers['key.size']);
  const view = new DataView(run.memory.buffer);
  keys.forEach((key, index) => {
    const at = keyAddress + index * numbers['key.size'];
    view.setUint32(at + numbers['key.key_down'], key.keyDown ? 1 : 0, true);
    view.setUint32(at + numbers['key.character'], key.char, true);
    view.setUint32(at + numbers['key.scan_code'], key.scan, true);
    view.setUint32(at + numbers['key.flags'], key.flags, true);
  });
  const at = exports.settings();
  view.setUint32(at + numbers['settings.command_line'], commandLine, true);
  view.setUint32(at + numbers['settings.module_file_name'], moduleFileName, true);
  view.setUint32(at + numbers['settings.code_page'], codePage, true);
  view.setUint32(at + numbers['settings.output_type'], numbers[outputFileTypes[output]], true);
  view.setUint32(at + numbers['settings.keys'], keyAddress, true);
  view.setUint32(at + numbers['settings.key_count'], keys.length, true);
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
  run.numbers = numbers;
  return read(run);
}

// bytes copied into a block of the heap of program's instance, with a NUL after them; their address.
function put(program, exports, bytes) {
  const address = exports.reserve(bytes.length + 1);
  const memory = memoryView(program).bytes;
  memory.set(bytes, address);
  memory[address + bytes.length] = 0;
  return address;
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

// argcon on line: standard output and its WriteFile calls, the status, the ArgumentList (element 0
// included: how many, and each read when asked for, since a long line has thousands) and the second
// byte of a two-byte key code still pending.
export function runArgcon(line, options) {
  return runModule('argcon', line, options, (run) => {
    const writes = run.writesTo(run.numbers['handle.standard_output']);
    // The elements lie in one block of the run's memory: it is copied, for the memory goes on to the
    // next run.
    const argumentCount = run.exports.argument_count();
    const starts = new Uint32Array(argumentCount);
    for (let index = 0; index < argumentCount; index++) starts[index] = run.exports.argument(index);
    const all = new Uint8Array(run.memory.buffer);
    const low = starts.reduce((least, start) => Math.min(least, start), all.length);
    const high = starts.reduce((most, start) => Math.max(most, all.indexOf(0, start) + 1), low);
    const elements = all.slice(low, high);
    const argument = (index) => {
      const start = starts[index] - low;
      return elements.subarray(start, elements.indexOf(0, start));
    };
    return { stdout: writes.all, writes, status: run.status, argumentCount, argument, pending: run.exports.pending_byte() };
  });
}

// argbox on line: the boxes it showed, the status, and its parameters after the name.
export function runArgbox(line, options) {
  return runModule('argbox', line, options, (run) => {
    const parameters = [];
    let position = run.exports.next_parameter(0);
    for (;;) {
      position = run.exports.next_parameter(position);
      const length = run.exports.parameter_length();
      if (length === 0) break;
      parameters.push(new Uint8Array(run.memory.buffer, run.exports.parameter_bytes(), length).slice());
    }
    const boxes = run.boxes.map(({ text, caption, style }) => ({ text, caption, style }));
    return { boxes, status: run.status, parameters, owners: run.boxes.map((box) => box.owner) };
  });
}

// The lines that the console rules and the dialog rules cut back into a program path and the
// arguments (checked bytes), in code page codePage: [console, dialog], each { line } when the rules can
// express them, { problem: { argument, reason } } when they cannot, argument the index of the first
// argument they cannot write, or -1 for the path. consolePath and dialogPath are the paths each rule
// set writes first.
export async function runQuote(args, codePage, consolePath, dialogPath = consolePath) {
  await loadedProgram('explain');
  const size = args.reduce((sum, argument) => sum + argument.length, 0);
  const list = { bytes: joined(args), lengths: args.map((argument) => argument.length), count: args.length, size };
  return quoteNow(list, codePage, consolePath, dialogPath);
}

// The explain module's numbers that quoteNow reads, read once out of the checking Proxy (see readNumbers).
let quoteNumbers = null;

// runQuote, once the explain module is loaded, on a list { bytes, lengths, count, size }: count
// arguments whose size bytes lie one after another at the start of bytes, lengths[index] of them for
// argument index. The paths, the bytes and the arguments' records go into one block of the heap, which
// both rule sets quote; one path is written once.
export function quoteNow(list, codePage, consolePath, dialogPath) {
  const exports = keptInstance('explain');
  quoteNumbers ??= Object.fromEntries(['byte_string.size', 'byte_string.bytes', 'byte_string.length', 'quote.program_path',
    'rules.console', 'rules.dialog'].map((name) => [name, loadedNow('explain').numbers[name]]));
  const numbers = quoteNumbers;
  const { count, size, lengths } = list;
  const recordSize = numbers['byte_string.size'];
  const samePath = consolePath === dialogPath;
  const records = exports.reserve(count * recordSize + size + consolePath.length + (samePath ? 0 : dialogPath.length));
  const { bytes, words } = memoryView('explain');
  const [bytesAt, lengthAt] = [numbers['byte_string.bytes'], numbers['byte_string.length']];
  const argumentsAt = records + count * recordSize;
  let at = argumentsAt;
  for (let index = 0, record = records; index < count; index++, record += recordSize) {
    words[(record + bytesAt) >> 2] = at;
    words[(record + lengthAt) >> 2] = lengths[index];
    at += lengths[index];
  }
  bytes.set(list.bytes.subarray(0, size), argumentsAt);
  const consoleAt = at;
  bytes.set(consolePath, consoleAt);
  const dialogAt = samePath ? consoleAt : consoleAt + consolePath.length;
  if (!samePath) bytes.set(dialogPath, dialogAt);
  // The memory may grow in a call: each is read through views made after it.
  const quoted = (rules, pathAt, path) => {
    const made = exports.quote(rules, pathAt, path.length, records, count, codePage);
    if (made < 0) throw new Error('explain.wasm: no memory for the quoted line');
    if (made === 1) {
      const line = exports.quoted_line(rules);
      return { line: copiedOut(memoryView('explain').bytes, line, line + exports.quoted_length(rules)) };
    }
    const argument = exports.problem_argument(rules);
    const reason = exports.problem_reason(rules);
    const text = String.fromCharCode(...memoryView('explain').bytes.subarray(reason, reason + exports.problem_reason_length(rules)));
    return { problem: { argument: argument === (numbers['quote.program_path'] | 0) ? -1 : argument, reason: text } };
  };
  return [quoted(numbers['rules.console'], consoleAt, consolePath), quoted(numbers['rules.dialog'], dialogAt, dialogPath)];
}

// What both rule sets make of line (checked bytes, as moduleName) in code page codePage, from the
// explain module (platform/wasm/explain_start.cpp), as the page reads it: for each rule set a walk
// { text, elementCount, element, copied, role, sentence, roles, sentences }: the text walked, the
// number of elements cut, and for each byte of text its element (Int32Array, -1 for none), whether it
// is copied (Uint8Array, 1 or 0), its role (Uint8Array, an index into roles, the roles' names) and its
// sentence (Uint32Array, an index into sentences). Everything is copied out of the module's memory,
// with no object per byte: a 32767-byte line is read in a few milliseconds. With { elements: true },
// each walk also holds elements, the Uint8Arrays cut (element 0 first). For the empty line, the console
// walk's text is what argcon keeps of moduleName, and its path { length, kept } says how much that is.
export async function explainLine(line, moduleName, codePage, { elements = false } = {}) {
  await loadedProgram('explain');
  return explainNow(line, moduleName, codePage, elements);
}

// The explain module's instance, with both walks of line made; its exports.
function explained(line, moduleName, codePage) {
  const exports = keptInstance('explain');
  if (exports.explain(put('explain', exports, line), put('explain', exports, moduleName), codePage) !== 1) {
    throw new Error('explain.wasm: no memory for the explanation');
  }
  return exports;
}

// The elements of a walk, copied out of the module's memory, element 0 first.
function elementsOf(exports, rules) {
  const { bytes, words } = memoryView('explain');
  const addresses = exports.elements(rules) >> 2;
  const elements = new Array(exports.element_count(rules));
  for (let index = 0; index < elements.length; index++) {
    const start = words[addresses + index];
    let end = start;
    while (bytes[end] !== 0) end++;
    elements[index] = copiedOut(bytes, start, end);
  }
  return elements;
}

// The elements that rules ('console' or 'dialog') cut from line, as explainLine's walk has them: the
// same walk, observed by nothing.
export function splitNow(rules, line, moduleName, codePage) {
  const exports = keptInstance('explain');
  const ruleSet = loadedNow('explain').numbers[`rules.${rules}`];
  if (exports.split(put('explain', exports, line), put('explain', exports, moduleName), codePage, ruleSet) < 0) {
    throw new Error('explain.wasm: no memory for the elements');
  }
  return elementsOf(exports, ruleSet);
}

// explainLine, once the explain module is loaded.
export function explainNow(line, moduleName, codePage, elements) {
  const { memory: wasmMemory, numbers } = loadedNow('explain');
  const exports = explained(line, moduleName, codePage);
  const memory = new Uint8Array(wasmMemory.buffer);
  const view = new DataView(wasmMemory.buffer);
  const roles = Array.from({ length: numbers['roles.count'] }, (_, role) => String.fromCharCode(...stringAt(wasmMemory, exports.role_name(role))));
  const size = numbers['explanation.size'];
  const words = new Uint32Array(wasmMemory.buffer);
  const [elementAt, copiedAt, roleAt, quoteAt, byteAt, runIndexAt, runLengthAt] = ['element', 'copied', 'role', 'quote', 'byte', 'run_index', 'run_length']
    .map((name) => numbers[`explanation.${name}`]);
  // A sentence depends on the rules and on the record's role, quote, byte and run alone (explain.h), and
  // a line's bytes have few kinds: each sentence is made once. A run is shorter than 32768 bytes.
  const sentences = [];
  const sentenceIndexes = new Map();
  const sentenceOf = (rules, at) => {
    const kind = ((rules * roles.length + memory[at + roleAt]) * roles.length + memory[at + quoteAt]) * 256 + memory[at + byteAt];
    const key = (kind * 32768 + words[(at + runIndexAt) / 4]) * 32768 + words[(at + runLengthAt) / 4];
    let index = sentenceIndexes.get(key);
    if (index === undefined) {
      const text = exports.sentence(rules, at);
      index = sentences.push(String.fromCharCode(...memory.subarray(text, text + exports.sentence_length()))) - 1;
      sentenceIndexes.set(key, index);
    }
    return index;
  };
  const walkOf = (rules) => {
    const length = exports.text_length(rules);
    const records = exports.records(rules);
    const walk = {
      text: memory.slice(exports.text(rules), exports.text(rules) + length), elementCount: exports.element_count(rules),
      element: new Int32Array(length), copied: new Uint8Array(length), role: new Uint8Array(length), sentence: new Uint32Array(length),
      roles, sentences,
    };
    for (let index = 0, at = records; index < length; index++, at += size) {
      walk.element[index] = view.getInt32(at + elementAt, true);
      walk.copied[index] = memory[at + copiedAt] === 0 ? 0 : 1;
      walk.role[index] = memory[at + roleAt];
      walk.sentence[index] = sentenceOf(rules, at);
    }
    if (elements) walk.elements = elementsOf(exports, rules);
    return walk;
  };
  const argcon = walkOf(numbers['rules.console']);
  if (line.length === 0) argcon.path = { length: moduleName.length, kept: argcon.text.length };
  return { console: argcon, dialog: walkOf(numbers['rules.dialog']) };
}

// The record of the byte at index of a walk: { element, copied, role, sentence }.
export function recordOf(walk, index) {
  return {
    element: walk.element[index], copied: walk.copied[index] === 1, role: walk.roles[walk.role[index]], sentence: walk.sentences[walk.sentence[index]],
  };
}

// What both rule sets make of line, as orvanel.explain gives it, once the explain module is loaded: for
// each, { text, elements, bytes }, bytes one record per byte of text (see recordOf).
export function explanationNow(line, moduleName, codePage) {
  const walks = explainNow(line, moduleName, codePage, true);
  const explanation = (walk) => ({
    text: walk.text, ...(walk.path && { path: walk.path }), elements: walk.elements, bytes: Array.from(walk.text, (_, index) => recordOf(walk, index)),
  });
  return { console: explanation(walks.console), dialog: explanation(walks.dialog) };
}
