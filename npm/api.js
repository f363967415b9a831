// The API of the npm package orvanel, which the page also gives its scripts as the global orvanel: the
// programs run on bytes a caller gives. Every input is checked before a run, and a bad one is refused
// with a TypeError (a value of the wrong kind) or a RangeError (a value of the right kind out of its
// range) whose message names the call, the option and what it allows; nothing is cut or turned into
// something else on the way. The modules are loaded as this module is, so that the synchronous forms
// can be called as soon as it is imported.
import {
  runArgcon, quoteNow, splitNow, explanationNow, loadedProgram, moduleNumbers, outputFileTypes, defaultModuleNames, blockCopier,
} from './modules.js';
import { argboxJob } from './argbox-job.js';
import { codePages, isKnownCodePage, encodeText, isLoneSurrogate } from './code-pages.js';

await Promise.all(['argcon', 'argbox', 'explain'].map(loadedProgram));
// The longest command line a Windows process can have.
const { numbers: argconNumbers, keyFlags } = await moduleNumbers('argcon');
const longestLine = argconNumbers['command_line.longest'];
const ruleSets = ['console', 'dialog'];
// What holds a line and a program path, and the most bytes of each.
const limits = {
  line: { longest: longestLine, holder: 'a Windows command line' },
  path: { longest: argconNumbers['path.longest'], holder: 'a Windows program path' },
};

const codePageList = codePages.map((page) => page.id).join(', ');
const outputKinds = Object.keys(outputFileTypes);
const allKeyFlags = Object.values(keyFlags).reduce((all, flag) => all | flag, 0);

// Array.isArray throws only for a revoked Proxy, which is then neither an array nor an object to read.
function arrayKind(value) {
  try {
    return Array.isArray(value) ? 'array' : 'other';
  } catch {
    return 'revoked';
  }
}

// The engine's own slot says whether a value is a Uint8Array: a Uint8Array of another realm is one, a
// Proxy of one or an object made from its prototype is none, and nothing of the value runs.
const typedArrayKind = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(Uint8Array.prototype), Symbol.toStringTag).get;
const isUint8Array = (value) => typedArrayKind.call(value) === 'Uint8Array';
const typedArrayLength = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(Uint8Array.prototype), 'length').get;
const typedArraySet = Object.getPrototypeOf(Uint8Array.prototype).set;
// The copies of a caller's bytes, in blocks of their own: no result shares one.
const copiedBytes = blockCopier();

function describe(value) {
  if (value === undefined || value === null) return String(value);
  if (typeof value === 'string') return `the string ${JSON.stringify(value.length > 20 ? `${value.slice(0, 20)}…` : value)}`;
  if (typeof value === 'function') return 'a function';
  if (typeof value !== 'object') return `${typeof value} ${String(value)}`;
  const kind = arrayKind(value);
  if (kind === 'revoked') return 'a revoked Proxy';
  if (kind === 'array') return 'an array';
  let name = 'Object';
  try {
    name = String(value.constructor?.name ?? 'Object');
  } catch {
    // Its constructor cannot be read: it is named as any object.
  }
  if (name === 'Uint8Array' && !isUint8Array(value)) return 'an object that only looks like a Uint8Array (a Proxy of one, say)';
  return `${/^[AEIO]/i.test(name) ? 'an' : 'a'} ${name}`;
}

// What is wrong with bytes named name as a command line, or as a program path when kind is 'path', or
// null.
export function bytesProblem(name, bytes, kind = 'line') {
  const { longest, holder } = limits[kind];
  const zero = bytes.indexOf(0);
  if (zero >= 0) return `${name} holds a 0 byte at index ${zero}: its bytes must be 1-255, a 0 would end it`;
  if (bytes.length > longest) return `${name} is ${bytes.length} bytes: ${holder} holds at most ${longest}`;
  return null;
}

const codePoint = (character) => `U+${character.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')}`;

// The string of each kind that was checked last, its code page and its bytes: a caller gives the same
// program path call after call, and checked bytes are only ever read.
const lastStrings = { line: { text: null }, path: { text: null } };

// A line, a path (kind 'path') or an argument of call named name, as bytes of its own: a Uint8Array
// copied, a string as its characters in the code page; refused when it is neither, or holds what no
// command line (or no program path) can.
export function checkedBytes(call, name, value, codePage, kind = 'line') {
  const { longest, holder } = limits[kind];
  const last = lastStrings[kind];
  if (value === last.text && codePage === last.codePage) return last.bytes;
  let bytes;
  if (isUint8Array(value)) {
    try {
      bytes = copiedBytes(value);
    } catch {
      throw new TypeError(`${call}: ${name} is a Uint8Array whose buffer is detached: it has no bytes to read`);
    }
  } else if (typeof value === 'string') {
    // Every character is at least one byte in any code page that can write it.
    if (value.length > longest) {
      throw new RangeError(`${call}: ${name} is ${value.length} characters, so at least as many bytes: ${holder} holds at most ${longest}`);
    }
    const encoded = encodeText(value, codePage);
    if (encoded.problem) {
      const { at, character } = encoded.problem;
      const what = character === '\0' ? 'a NUL character'
        : isLoneSurrogate(character) ? `a lone surrogate (${codePoint(character)})` : `the character ${character} (${codePoint(character)})`;
      throw new RangeError(`${call}: ${name} holds ${what} at index ${at}, which has no bytes 1-255 in code page ${codePage}; give the bytes as a Uint8Array`);
    }
    bytes = encoded.bytes;
  } else {
    throw new TypeError(`${call}: ${name} must be a Uint8Array (its bytes) or a string (written in the code page), not ${describe(value)}`);
  }
  const problem = bytesProblem(name, bytes, kind);
  if (problem) throw new RangeError(`${call}: ${problem}`);
  if (typeof value === 'string') Object.assign(last, { text: value, codePage, bytes });
  return bytes;
}

function checkedInteger(call, name, value, low, high, allowed) {
  if (typeof value !== 'number') throw new TypeError(`${call}: ${name} must be a number, ${allowed}, not ${describe(value)}`);
  if (!Number.isInteger(value) || value < low || value > high) throw new RangeError(`${call}: ${name} must be ${allowed}, not ${value}`);
  return value;
}

// What to throw for what the caller's code (a getter, a Proxy's trap) threw while call read a value:
// what it threw, as it was thrown, with the call's name in front of its message as in every refusal
// (anything thrown that holds no message of its own is the cause of a TypeError).
function callersError(call, thrown) {
  let message = null;
  try {
    if (thrown instanceof Error) message = `${call}: ${thrown.message}`;
  } catch {
    // A Proxy thrown: it is the cause below.
  }
  if (message !== null && Reflect.set(thrown, 'message', message)) return thrown;
  return new TypeError(`${call}: the caller's code threw ${describe(thrown)}`, { cause: thrown });
}

const fieldName = (field) => (typeof field === 'symbol' ? String(field) : JSON.stringify(field));

// The fields of object named in names, each read once and from object itself: a field it does not hold
// is undefined. A field of its own not in names, enumerable or not, a Symbol too, is refused with
// unknown(field) (the field named as a message shows it), and one it would only inherit, which a
// caller may think is used, with a message naming it as label.field.
function ownFields(call, object, names, label, unknown) {
  let keys;
  try {
    keys = Reflect.ownKeys(object);
  } catch (thrown) {
    throw callersError(call, thrown);
  }
  for (const field of keys) {
    if (!names.includes(field)) throw new TypeError(`${call}: ${unknown(fieldName(field))}`);
  }
  const fields = {};
  for (const field of names) {
    let value;
    let inherited = false;
    try {
      if (Object.hasOwn(object, field)) value = object[field];
      else inherited = field in object;
    } catch (thrown) {
      throw callersError(call, thrown);
    }
    if (inherited) throw new TypeError(`${call}: ${label}.${field} is inherited: only the own properties of ${label} are taken`);
    fields[field] = value;
  }
  return fields;
}

// The elements of array, each read once and checked by check(value, index); a hole is read as
// undefined: nothing the array could inherit there is taken.
function checkedElements(call, array, check) {
  let length;
  try {
    length = array.length;
  } catch (thrown) {
    throw callersError(call, thrown);
  }
  const checked = [];
  for (let index = 0; index < length; index++) {
    let value;
    try {
      value = Object.hasOwn(array, index) ? array[index] : undefined;
    } catch (thrown) {
      throw callersError(call, thrown);
    }
    checked.push(check(value, index));
  }
  return checked;
}

const keyFields = ['keyDown', 'char', 'scan', 'flags'];
const flagList = Object.entries(keyFlags).map(([flag, value]) => `${flag} 0x${value.toString(16).toUpperCase()}`).join(', ');

function checkedFlags(call, name, value) {
  const allowed = `an integer made of the console's flags (${flagList})`;
  checkedInteger(call, name, value, 0, allKeyFlags, allowed);
  if ((value & ~allKeyFlags) !== 0) throw new RangeError(`${call}: ${name} must be ${allowed}, not ${value}`);
  return value;
}

function checkedKey(call, key, index) {
  const name = `keys[${index}]`;
  if (key === null || typeof key !== 'object' || arrayKind(key) !== 'other') {
    throw new TypeError(`${call}: ${name} must be a key record { keyDown, char, scan, flags }, not ${describe(key)}`);
  }
  const fields = ownFields(call, key, keyFields, name,
    (field) => `${name} has an unknown field ${field}; a key record has ${keyFields.join(', ')}`);
  if (typeof fields.keyDown !== 'boolean') {
    throw new TypeError(`${call}: ${name}.keyDown must be true (the key went down) or false (it went up), not ${describe(fields.keyDown)}`);
  }
  return {
    keyDown: fields.keyDown,
    char: checkedInteger(call, `${name}.char`, fields.char ?? 0, 0, 0xFF, 'an integer 0-255 (the character byte, 0 for none)'),
    scan: checkedInteger(call, `${name}.scan`, fields.scan ?? 0, 0, 0xFFFF, 'an integer 0-65535 (the scan code)'),
    flags: checkedFlags(call, `${name}.flags`, fields.flags ?? 0),
  };
}

// The options given when none are: nothing, not even what Object.prototype may hold.
const noOptions = Object.freeze(Object.create(null));

// The options of call, each read once and checked, with their defaults: only the names in allowed are
// taken, and only as the options' own properties. moduleName defaults to program's path, or stays
// null when program is null.
export function checkedOptions(call, options, allowed, program) {
  if (options !== undefined && options !== null && (typeof options !== 'object' || arrayKind(options) !== 'other')) {
    throw new TypeError(`${call}: options must be an object or omitted, not ${describe(options)}`);
  }
  const given = options === undefined || options === null ? noOptions : ownFields(call, options, allowed, 'options',
    (name) => `unknown option ${name}; the options are ${allowed.join(', ')}`);
  const checked = {};
  const codePage = given.codePage ?? 1252;
  if (typeof codePage !== 'number') throw new TypeError(`${call}: codePage must be a number, one of ${codePageList}, not ${describe(codePage)}`);
  if (!isKnownCodePage(codePage)) throw new RangeError(`${call}: codePage must be one of ${codePageList}, not ${codePage}`);
  checked.codePage = codePage;
  checked.moduleName = given.moduleName !== undefined && given.moduleName !== null
    ? checkedBytes(call, 'moduleName', given.moduleName, codePage, 'path') : program === null ? null : defaultPath(program, codePage);
  if (allowed.includes('output')) {
    const output = given.output ?? 'file';
    if (typeof output !== 'string') throw new TypeError(`${call}: output must be one of the strings ${outputKinds.join(', ')}, not ${describe(output)}`);
    if (!outputKinds.includes(output)) throw new RangeError(`${call}: output must be one of ${outputKinds.join(', ')}, not ${JSON.stringify(output)}`);
    checked.output = output;
  }
  if (allowed.includes('rules')) {
    const rules = given.rules ?? 'console';
    if (typeof rules !== 'string') throw new TypeError(`${call}: rules must be one of the strings ${ruleSets.join(', ')}, not ${describe(rules)}`);
    if (!ruleSets.includes(rules)) throw new RangeError(`${call}: rules must be one of ${ruleSets.join(', ')}, not ${JSON.stringify(rules)}`);
    checked.rules = rules;
  }
  if (allowed.includes('keys')) {
    const keys = given.keys ?? [];
    if (arrayKind(keys) !== 'array') throw new TypeError(`${call}: keys must be an array of key records { keyDown, char, scan, flags }, not ${describe(keys)}`);
    checked.keys = checkedElements(call, keys, (key, index) => checkedKey(call, key, index));
  }
  return checked;
}

// The bytes of program's default path in a code page, made once: every code page writes it.
const defaultPaths = { argcon: new Map(), argbox: new Map() };
function defaultPath(program, codePage) {
  const paths = defaultPaths[program];
  let bytes = paths.get(codePage);
  if (bytes === undefined) {
    bytes = encodeText(defaultModuleNames[program], codePage).bytes;
    paths.set(codePage, bytes);
  }
  return bytes;
}

// Where checkedArguments puts the bytes of a list: all of them one after another, and the length of
// each. No list holds more bytes, or more arguments, than a line holds bytes, so one area of each
// serves every call; a call made while another reads its list (from a getter) gets areas of its own.
const newArguments = () => ({ bytes: new Uint8Array(longestLine), lengths: new Uint32Array(longestLine), count: 0, size: 0 });
let spareArguments = null;

// args as checked bytes, in list (see newArguments), each named args[index]; refused as soon as they,
// with a space before each, are more than any command line holds. A Uint8Array is copied as it is
// read; one that checkedBytes would refuse, or that does not fit, goes through checkedBytes for its
// refusal.
function checkedArguments(call, args, codePage, list) {
  if (arrayKind(args) !== 'array') throw new TypeError(`${call}: args must be an array of arguments (each a Uint8Array or a string), not ${describe(args)}`);
  let length;
  try {
    length = args.length;
  } catch (thrown) {
    throw callersError(call, thrown);
  }
  const { bytes, lengths } = list;
  let total = 0;
  let size = 0;
  for (let index = 0; index < length; index++) {
    let argument;
    try {
      argument = Object.hasOwn(args, index) ? args[index] : undefined;
    } catch (thrown) {
      throw callersError(call, thrown);
    }
    let count = isUint8Array(argument) ? typedArrayLength.call(argument) : 0;
    let copied = count > 0 && total + 1 + count <= longestLine;
    if (copied && count <= 64) {
      for (let at = 0; at < count; at++) {
        const byte = argument[at];
        if (byte === 0) copied = false;
        bytes[size + at] = byte;
      }
    } else if (copied) {
      typedArraySet.call(bytes, argument, size);
      copied = bytes.subarray(size, size + count).indexOf(0) < 0;
    }
    if (!copied) {
      const checked = checkedBytes(call, `args[${index}]`, argument, codePage);
      count = checked.length;
      if (total + 1 + count <= longestLine) typedArraySet.call(bytes, checked, size);
    }
    total += 1 + count;
    if (total > longestLine) {
      throw new RangeError(`${call}: args[${index}] makes the arguments ${total} bytes with a space before each: a Windows command line holds at most ${longestLine}`);
    }
    lengths[index] = count;
    size += count;
  }
  list.count = length;
  list.size = size;
  return list;
}

// The options that quote and split take.
const quoteOptions = ['codePage', 'moduleName'];
const splitOptions = ['rules', 'codePage', 'moduleName'];

// The raw line that argcon's rules cut back into the program path and exactly args, and the line
// whose argbox parameters are exactly args, or why argbox's rules cannot give them.
function quotedLines(call, args, options) {
  const checked = checkedOptions(call, options, quoteOptions, null);
  const list = spareArguments ?? newArguments();
  spareArguments = null;
  let consoleLine;
  let dialogLine;
  try {
    checkedArguments(call, args, checked.codePage, list);
    const path = (program) => checked.moduleName ?? defaultPath(program, checked.codePage);
    [consoleLine, dialogLine] = quoteNow(list, checked.codePage, path('argcon'), path('argbox'));
  } finally {
    spareArguments = list;
  }
  if (consoleLine.problem) {
    const { argument, reason } = consoleLine.problem;
    const name = argument < 0 ? 'moduleName' : `args[${argument}]`;
    throw new RangeError(`${call}: ${name} cannot be written on a command line by the console rules: ${reason}`);
  }
  return { console: consoleLine.line, dialog: dialogLine.line ?? null, dialogProblem: dialogLine.problem ?? null };
}

// The elements that the rules (console, the default, or dialog) cut from line, element 0 first. The
// console rules cut moduleName in place of an empty line.
function cutLine(call, line, options) {
  const checked = checkedOptions(call, options, splitOptions, 'argcon');
  return splitNow(checked.rules, checkedBytes(call, 'line', line, checked.codePage), checked.moduleName, checked.codePage);
}

// What argcon's rules and argbox's make of every byte of line: { console, dialog }, each
// { text, elements, bytes }. The console rules walk what argcon keeps of moduleName in place of an
// empty line, and console.path then says how much that is: { length, kept }.
function explanation(call, line, options) {
  const checked = checkedOptions(call, options, ['codePage', 'moduleName'], 'argcon');
  return explanationNow(checkedBytes(call, 'line', line, checked.codePage), checked.moduleName, checked.codePage);
}

export async function argcon(line, options) {
  const checked = checkedOptions('orvanel.argcon', options, ['codePage', 'output', 'keys', 'moduleName'], 'argcon');
  const { stdout, writes, status } = await runArgcon(checkedBytes('orvanel.argcon', 'line', line, checked.codePage), checked);
  return { stdout, writes: Array.from({ length: writes.count }, (_, index) => writes.chunk(index)), status };
}

export async function argbox(line, options) {
  const checked = checkedOptions('orvanel.argbox', options, ['codePage', 'moduleName'], 'argbox');
  const { boxes, status } = await argboxJob(checkedBytes('orvanel.argbox', 'line', line, checked.codePage), checked).result;
  return { boxes, status };
}

export const quote = async (args, options) => quotedLines('orvanel.quote', args, options);
export const quoteSync = (args, options) => quotedLines('orvanel.quoteSync', args, options);
export const split = async (line, options) => cutLine('orvanel.split', line, options);
export const splitSync = (line, options) => cutLine('orvanel.splitSync', line, options);
export const explain = async (line, options) => explanation('orvanel.explain', line, options);
export const explainSync = (line, options) => explanation('orvanel.explainSync', line, options);

export const orvanel = { argcon, argbox, quote, quoteSync, split, splitSync, explain, explainSync };
