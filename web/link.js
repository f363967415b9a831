// The page's state in the URL fragment, so that a link opens the same view:
// #mode=arguments&cp=932&out=pipe&path=C%3A%5Cp.exe&arg=a%20b&arg=   or   #mode=line&line=...
// and, when a byte of the explained line is selected, byte=17 (line mode) or byte=console:17 or
// byte=dialog:17 (a byte of a line the arguments mode wrote); hex=on when each byte's hex is shown.
// Every byte string is percent-encoded byte for byte (never as UTF-8 text): each byte outside the
// unreserved characters is %XX. A part that is unknown or broken is left out and named, and its
// default stays.
import { isKnownCodePage } from './code-pages.js';
import { bytesProblem } from './api.js';

const plain = /[A-Za-z0-9\-._~!$'()*,;:@/?]/;

// Each byte as the fragment writes it.
const byteTexts = Array.from({ length: 256 }, (_, byte) => {
  const character = String.fromCharCode(byte);
  return byte < 0x80 && plain.test(character) ? character : `%${byte.toString(16).toUpperCase().padStart(2, '0')}`;
});

function encodedBytes(bytes) {
  const texts = new Array(bytes.length);
  for (let index = 0; index < bytes.length; index++) texts[index] = byteTexts[bytes[index]];
  return texts.join('');
}

// The bytes of an encoded value, or null when it is not one.
function decodedBytes(text) {
  const bytes = [];
  for (let at = 0; at < text.length; at++) {
    if (text[at] === '%') {
      if (!/^[0-9A-Fa-f]{2}$/.test(text.slice(at + 1, at + 3))) return null;
      bytes.push(parseInt(text.slice(at + 1, at + 3), 16));
      at += 2;
    } else if (text.charCodeAt(at) < 0x80 && plain.test(text[at])) {
      bytes.push(text.charCodeAt(at));
    } else {
      return null;
    }
  }
  return Uint8Array.from(bytes);
}

// state: { mode, line, args, codePage, output, path, byte, hex } (line, path and each of args a
// Uint8Array, byte { view, index } or null, hex a boolean).
export function fragmentOf(state) {
  const parts = [`mode=${state.mode}`, `cp=${state.codePage}`, `out=${state.output}`, `path=${encodedBytes(state.path)}`];
  if (state.hex) parts.push('hex=on');
  if (state.byte) parts.push(`byte=${state.byte.view === 'line' ? '' : `${state.byte.view}:`}${state.byte.index}`);
  if (state.mode === 'line') parts.push(`line=${encodedBytes(state.line)}`);
  else for (const argument of state.args) parts.push(`arg=${encodedBytes(argument)}`);
  return `#${parts.join('&')}`;
}

// What a fragment sets of the state: { state, ignored }, state holding only the parts given and
// sound, ignored a list of sentences on the parts left out.
export function stateOf(fragment, outputKinds) {
  const state = {};
  const ignored = [];
  const text = fragment.replace(/^#/, '');
  if (text === '') return { state, ignored };
  const args = [];
  const seen = new Set();
  for (const part of text.split('&')) {
    const equals = part.indexOf('=');
    const name = equals < 0 ? part : part.slice(0, equals);
    const value = equals < 0 ? null : part.slice(equals + 1);
    const shown = part.length > 40 ? `${part.slice(0, 40)}…` : part;
    if (value === null || !['mode', 'cp', 'out', 'path', 'line', 'arg', 'byte', 'hex'].includes(name)) {
      ignored.push(`“${shown}” (not a part of the page's state)`);
      continue;
    }
    if (name !== 'arg' && seen.has(name)) {
      ignored.push(`“${shown}” (${name} given twice)`);
      continue;
    }
    seen.add(name);
    if (name === 'mode') {
      if (value === 'line' || value === 'arguments') state.mode = value;
      else ignored.push(`“${shown}” (the mode is line or arguments)`);
    } else if (name === 'cp') {
      if (/^[0-9]+$/.test(value) && isKnownCodePage(Number(value))) state.codePage = Number(value);
      else ignored.push(`“${shown}” (not a code page the programs know)`);
    } else if (name === 'byte') {
      const [, view = 'line', index] = value.match(/^(?:(console|dialog):)?(0|[1-9][0-9]{0,4})$/) ?? [];
      if (index !== undefined) state.byte = { view, index: Number(index) };
      else ignored.push(`“${shown}” (a byte is its index, after console: or dialog: in the arguments mode)`);
    } else if (name === 'hex') {
      if (value === 'on') state.hex = true;
      else ignored.push(`“${shown}” (hex is on or left out)`);
    } else if (name === 'out') {
      if (outputKinds.includes(value)) state.output = value;
      else ignored.push(`“${shown}” (the output is one of ${outputKinds.join(', ')})`);
    } else {
      const bytes = decodedBytes(value);
      const problem = bytes && bytesProblem(name === 'arg' ? 'the argument' : `the ${name === 'path' ? 'program path' : 'line'}`, bytes, name === 'path' ? 'path' : 'line');
      if (!bytes) ignored.push(`“${shown}” (not bytes written as %XX)`);
      else if (problem) ignored.push(`“${shown}” (${problem})`);
      else if (name === 'arg') args.push(bytes);
      else state[name] = bytes;
    }
  }
  if (args.length > 0 || state.mode === 'arguments') state.args = args;
  return { state, ignored };
}
