// The page's script API, the global orvanel: the programs run on bytes a caller gives. Every input is
// checked before a run, and a bad one is refused with a TypeError (a value of the wrong kind) or a
// RangeError (a value of the right kind out of its range) whose message names the option and what it
// allows; nothing is cut or turned into something else on the way.
import { runArgcon, runQuote, runExplain, moduleNumbers, outputFileTypes, defaultModuleNames } from './modules.js';
import { argboxJob } from './argbox-job.js';
import { codePages, isKnownCodePage, encodeText } from './code-pages.js';
import { keyFlags } from './keys.js';

// The longest command line a Windows process can have.
const longestLine = (await moduleNumbers('argcon')).numbers['command_line.longest'];

const codePageList = codePages.map((page) => page.id).join(', ');
const outputKinds = Object.keys(outputFileTypes);
const allKeyFlags = Object.values(keyFlags).reduce((all, flag) => all | flag, 0);

function describe(value) {
  if (value === null) return 'null';
  if (Array.isArray(value)) return 'an array';
  if (typeof value === 'object') {
    const kind = value.constructor?.name ?? 'object';
    return `${/^[AEIOU]/i.test(kind) ? 'an' : 'a'} ${kind}`;
  }
  if (typeof value === 'string') return `the string ${JSON.stringify(value.length > 20 ? `${value.slice(0, 20)}…` : value)}`;
  return `${typeof value} ${String(value)}`;
}

// What is wrong with bytes as a command line (or a program path) named name, or null.
export function bytesProblem(name, bytes) {
  const zero = bytes.indexOf(0);
  if (zero >= 0) return `${name} holds a 0 byte at index ${zero}: its bytes must be 1-255, a 0 would end it`;
  if (bytes.length > longestLine) return `${name} is ${bytes.length} bytes: a Windows command line holds at most ${longestLine}`;
  return null;
}

// A line or a path as bytes: a Uint8Array as it is, a string as its characters in the code page.
function checkedBytes(call, name, value, codePage) {
  let bytes;
  if (value instanceof Uint8Array) {
    bytes = value.slice();
  } else if (typeof value === 'string') {
    const encoded = encodeText(value, codePage);
    if (encoded.problem) {
      const { at, character } = encoded.problem;
      const what = character === '\0' ? 'a NUL character' : `the character ${character} (U+${character.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')})`;
      throw new RangeError(`${call}: ${name} holds ${what} at index ${at}, which has no bytes 1-255 in code page ${codePage}; give the bytes as a Uint8Array`);
    }
    bytes = encoded.bytes;
  } else {
    throw new TypeError(`${call}: ${name} must be a Uint8Array (its bytes) or a string (written in the code page), not ${describe(value)}`);
  }
  const problem = bytesProblem(name, bytes);
  if (problem) throw new RangeError(`${call}: ${problem}`);
  return bytes;
}

function checkedInteger(call, name, value, low, high, allowed) {
  if (typeof value !== 'number') throw new TypeError(`${call}: ${name} must be a number, ${allowed}, not ${describe(value)}`);
  if (!Number.isInteger(value) || value < low || value > high) throw new RangeError(`${call}: ${name} must be ${allowed}, not ${value}`);
  return value;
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
  if (key === null || typeof key !== 'object' || Array.isArray(key)) {
    throw new TypeError(`${call}: ${name} must be a key record { keyDown, char, scan, flags }, not ${describe(key)}`);
  }
  for (const field of Object.keys(key)) {
    if (!keyFields.includes(field)) throw new TypeError(`${call}: ${name} has an unknown field ${JSON.stringify(field)}; a key record has ${keyFields.join(', ')}`);
  }
  if (typeof key.keyDown !== 'boolean') throw new TypeError(`${call}: ${name}.keyDown must be true (the key went down) or false (it went up), not ${describe(key.keyDown)}`);
  return {
    keyDown: key.keyDown,
    char: checkedInteger(call, `${name}.char`, key.char ?? 0, 0, 0xFF, 'an integer 0-255 (the character byte, 0 for none)'),
    scan: checkedInteger(call, `${name}.scan`, key.scan ?? 0, 0, 0xFFFF, 'an integer 0-65535 (the scan code)'),
    flags: checkedFlags(call, `${name}.flags`, key.flags ?? 0),
  };
}

// The options of call, each checked, with their defaults: only the names in allowed are taken.
export function checkedOptions(call, options, allowed, program) {
  if (options !== undefined && options !== null && (typeof options !== 'object' || Array.isArray(options))) {
    throw new TypeError(`${call}: options must be an object or omitted, not ${describe(options)}`);
  }
  const given = options ?? {};
  for (const name of Object.keys(given)) {
    if (!allowed.includes(name)) throw new TypeError(`${call}: unknown option ${JSON.stringify(name)}; the options are ${allowed.join(', ')}`);
  }
  const checked = {};
  const codePage = given.codePage ?? 1252;
  if (typeof codePage !== 'number') throw new TypeError(`${call}: codePage must be a number, one of ${codePageList}, not ${describe(codePage)}`);
  if (!isKnownCodePage(codePage)) throw new RangeError(`${call}: codePage must be one of ${codePageList}, not ${codePage}`);
  checked.codePage = codePage;
  checked.moduleName = checkedBytes(call, 'moduleName', given.moduleName ?? defaultModuleNames[program], codePage);
  if (allowed.includes('output')) {
    const output = given.output ?? 'file';
    if (typeof output !== 'string') throw new TypeError(`${call}: output must be one of the strings ${outputKinds.join(', ')}, not ${describe(output)}`);
    if (!outputKinds.includes(output)) throw new RangeError(`${call}: output must be one of ${outputKinds.join(', ')}, not ${JSON.stringify(output)}`);
    checked.output = output;
  }
  if (allowed.includes('keys')) {
    const keys = given.keys ?? [];
    if (!Array.isArray(keys)) throw new TypeError(`${call}: keys must be an array of key records { keyDown, char, scan, flags }, not ${describe(keys)}`);
    checked.keys = keys.map((key, index) => checkedKey(call, key, index));
  }
  return checked;
}

// args as checked bytes, each named args[index].
function checkedArguments(call, args, codePage) {
  if (!Array.isArray(args)) throw new TypeError(`${call}: args must be an array of arguments (each a Uint8Array or a string), not ${describe(args)}`);
  return args.map((argument, index) => checkedBytes(call, `args[${index}]`, argument, codePage));
}

export const orvanel = {
  async argcon(line, options) {
    const checked = checkedOptions('orvanel.argcon', options, ['codePage', 'output', 'keys', 'moduleName'], 'argcon');
    const { stdout, writes, status } = await runArgcon(checkedBytes('orvanel.argcon', 'line', line, checked.codePage), checked);
    return { stdout, writes: Array.from({ length: writes.count }, (_, index) => writes.chunk(index)), status };
  },
  async argbox(line, options) {
    const checked = checkedOptions('orvanel.argbox', options, ['codePage', 'moduleName'], 'argbox');
    const { boxes, status } = await argboxJob(checkedBytes('orvanel.argbox', 'line', line, checked.codePage), checked).result;
    return { boxes, status };
  },
  // The raw line that argcon's rules cut back into the program path and exactly args, and the line
  // whose argbox parameters are exactly args, or why argbox's rules cannot give them.
  async quote(args, options) {
    const call = 'orvanel.quote';
    const given = options?.moduleName;
    const checked = checkedOptions(call, options, ['codePage', 'moduleName'], 'argcon');
    const list = checkedArguments(call, args, checked.codePage);
    const dialogPath = given === undefined ? checkedBytes(call, 'moduleName', defaultModuleNames.argbox, checked.codePage) : checked.moduleName;
    const [consoleLine, dialogLine] = await Promise.all([
      runQuote('argcon', checked.moduleName, list, checked.codePage),
      runQuote('argbox', dialogPath, list, checked.codePage),
    ]);
    if (consoleLine.problem) {
      const { argument, reason } = consoleLine.problem;
      const name = argument < 0 ? 'moduleName' : `args[${argument}]`;
      throw new RangeError(`${call}: ${name} cannot be written on a command line by the console rules: ${reason}`);
    }
    return { console: consoleLine.line, dialog: dialogLine.line ?? null, dialogProblem: dialogLine.problem ?? null };
  },
  // What argcon's rules and argbox's make of every byte of line: { console, dialog }, each
  // { text, elements, bytes }. The console rules walk moduleName in place of an empty line.
  async explain(line, options) {
    const call = 'orvanel.explain';
    const checked = checkedOptions(call, options, ['codePage', 'moduleName'], 'argcon');
    return runExplain(checkedBytes(call, 'line', line, checked.codePage), checked.moduleName, checked.codePage);
  },
};
