// Bytes and text in a code page: the code pages the programs know (their lead bytes as the module
// reports them), what a typed character is in each, the escapes of the page's fields, and bytes
// shown as text.
import { moduleNumbers } from './modules.js';

const { codePages: known } = await moduleNumbers('argcon');

const names = {
  1252: 'Western', 65001: 'UTF-8', 932: 'Japanese', 936: 'Simplified Chinese', 949: 'Korean',
  950: 'Traditional Chinese', 1361: 'Korean Johab',
};
const decoderLabels = {
  1252: 'windows-1252', 65001: 'utf-8', 932: 'shift_jis', 936: 'gbk', 949: 'euc-kr', 950: 'big5',
};

// The code pages of the programs, in the order the page offers them: [{ id, name, maxCharSize, leadBytes }].
export const codePages = [...known].sort((a, b) => (a.id === 1252 ? -1 : b.id === 1252 ? 1 : 0))
  .map((page) => ({ ...page, name: names[page.id] ?? `code page ${page.id}` }));
const byId = new Map(codePages.map((page) => [page.id, page]));

export function isKnownCodePage(codePage) {
  return byId.has(codePage);
}

// A flag for each byte value that leads a two-byte character in the code page, made once.
const leadTables = {};
function leadTable(codePage) {
  if (!leadTables[codePage]) {
    const table = new Uint8Array(256);
    for (const [low, high] of byId.get(codePage).leadBytes) table.fill(1, low, high + 1);
    leadTables[codePage] = table;
  }
  return leadTables[codePage];
}

export function isLeadByte(codePage, byte) {
  return leadTable(codePage)[byte] === 1;
}

export const isLoneSurrogate = (character) => /^[\uD800-\uDFFF]$/.test(character);

// What a character is in the code page: made once per code page by decoding every byte and every
// two-byte character. Johab has no decoder in the browser: there only ASCII is written.
const encoders = {};
export function encoderFor(codePage) {
  if (encoders[codePage]) return encoders[codePage];
  if (codePage === 65001) {
    // A lone surrogate is no character: the encoder would write U+FFFD for it.
    const utf8 = new TextEncoder();
    return (encoders[codePage] = (character) => (isLoneSurrogate(character) ? undefined : utf8.encode(character)));
  }
  const table = new Map();
  const label = decoderLabels[codePage];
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

// The byte of each ASCII character that is one byte in the code page, 0 for the others: the quick
// way through a long text.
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

// text as bytes of the code page, with no escapes: { bytes, problem } where problem names the first
// character the code page cannot write (or a NUL), and bytes is null then.
export function encodeText(text, codePage) {
  const bytes = new Uint8Array(4 * text.length);
  let length = 0;
  const encode = encoderFor(codePage);
  const ascii = asciiBytesFor(codePage);
  for (let at = 0; at < text.length;) {
    const unit = text.charCodeAt(at);
    if (unit < 0x80 && ascii[unit] !== 0) {
      bytes[length++] = ascii[unit];
      at++;
      continue;
    }
    const character = String.fromCodePoint(text.codePointAt(at));
    const encoded = unit === 0 ? undefined : encode(character);
    if (!encoded) return { bytes: null, problem: { at, character } };
    for (const byte of encoded) bytes[length++] = byte;
    at += character.length;
  }
  return { bytes: bytes.slice(0, length), problem: null };
}

// What the page's fields hold: \t, \r, \n and \xNN are escapes, every other character is its bytes
// in the code page; a backslash before anything else is a backslash. Characters the code page cannot
// write, and \x00, are reported and left out.
export function parseField(text, codePage) {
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
    if (unit === 0x5C && /^x[0-9A-Fa-f]{2}/.test(text.slice(at + 1, at + 4))) {
      const byte = parseInt(text.slice(at + 2, at + 4), 16);
      if (byte === 0) problems.push('\\x00 would end the line: a command line holds bytes 0x01-0xFF only');
      else bytes[length++] = byte;
      at += 4;
      continue;
    }
    const character = String.fromCodePoint(text.codePointAt(at));
    const encoded = unit === 0 ? undefined : encode(character);
    if (encoded) for (const byte of encoded) bytes[length++] = byte;
    else problems.push(`${isLoneSurrogate(character) ? `a lone surrogate U+${unit.toString(16).toUpperCase()}` : character} has no bytes in code page ${codePage}`);
    at += character.length;
  }
  return { bytes: bytes.slice(0, length), problems };
}

const escapeNames = { 9: '\\t', 13: '\\r', 10: '\\n' };
export function hexByte(byte) {
  return byte.toString(16).toUpperCase().padStart(2, '0');
}

// The byte at index of bytes as the fields write it: a backslash as it is unless what follows would
// make an escape of it.
function escapedByte(bytes, index) {
  const byte = bytes[index];
  if (escapeNames[byte]) return escapeNames[byte];
  if (byte === 0x5C) {
    const after = String.fromCharCode(...bytes.subarray(index + 1, index + 4));
    return /^[trn]|^x[0-9A-Fa-f]{2}/.test(after) ? '\\x5C' : '\\';
  }
  if (byte >= 0x20 && byte < 0x7F) return String.fromCharCode(byte);
  return `\\x${hexByte(byte)}`;
}

// bytes as the fields take them back, ASCII only: printable ASCII as it is, the other bytes as escapes.
export function escapedBytes(bytes) {
  let text = '';
  for (let index = 0; index < bytes.length; index++) text += escapedByte(bytes, index);
  return text;
}

// bytes as the fields take them back in the code page: each character of the code page that is not
// a control as itself, every other byte as an escape; parseField(fieldText(bytes)) gives bytes.
export function fieldText(bytes, codePage) {
  const label = decoderLabels[codePage];
  const decoder = label ? new TextDecoder(label, { fatal: true }) : null;
  const encode = encoderFor(codePage);
  const longest = byId.get(codePage).maxCharSize;
  let text = '';
  for (let at = 0; at < bytes.length;) {
    let taken = 0;
    if (decoder && bytes[at] >= 0x80) {
      for (let size = 1; size <= longest && at + size <= bytes.length && !taken; size++) {
        let character;
        try {
          character = decoder.decode(bytes.subarray(at, at + size));
        } catch {
          continue;
        }
        const again = [...character].length === 1 && !/[\p{Cc}\p{Cf}\p{Zl}\p{Zp}\uFFFD]/u.test(character) ? encode(character) : null;
        if (again && again.length === size && again.every((byte, index) => byte === bytes[at + index])) {
          text += character;
          taken = size;
        }
      }
    }
    if (!taken) {
      text += escapedByte(bytes, at);
      taken = 1;
    }
    at += taken;
  }
  return text;
}

export function hexBytes(bytes, limit = Infinity) {
  const shown = Array.from(bytes.subarray(0, limit), hexByte).join(' ');
  return bytes.length > limit ? `${shown} … (${bytes.length - limit} more bytes, ${bytes.length} in all)` : shown;
}

// bytes as text of the code page (a byte from 0x80 up, where no decoder is known, as \xHH); the caller
// draws control bytes its own way.
export function textOf(bytes, codePage) {
  const label = decoderLabels[codePage];
  return label ? new TextDecoder(label).decode(bytes) : Array.from(bytes, (byte) =>
    byte < 0x80 ? String.fromCharCode(byte) : `\\x${hexByte(byte)}`).join('');
}

// The size of the character that begins at each byte of bytes (1 to 4), 0 for a byte inside one: a
// lead byte and the byte after it are one character, and under UTF-8 every well-formed sequence.
export function characterSizes(bytes, codePage) {
  const sizes = new Uint8Array(bytes.length);
  const utf8 = codePage === 65001;
  const leads = leadTable(codePage);
  for (let at = 0; at < bytes.length;) {
    let size = 1;
    if (utf8) {
      const byte = bytes[at];
      const wanted = byte >= 0xF0 && byte <= 0xF4 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 && byte <= 0xDF ? 2 : 1;
      if (wanted > 1 && at + wanted <= bytes.length && characterGlyph(bytes.subarray(at, at + wanted), codePage) !== null) size = wanted;
    } else if (at + 1 < bytes.length && leads[bytes[at]] === 1) {
      size = 2;
    }
    sizes[at] = size;
    at += size;
  }
  return sizes;
}

const strictDecoders = {};

// One character's bytes as something to see: the character; null when they are no character of the
// code page or one that draws nothing. The caller draws control bytes and the space its own way.
export function characterGlyph(bytes, codePage) {
  const label = decoderLabels[codePage];
  if (!label) return bytes.length === 1 && bytes[0] < 0x80 ? String.fromCharCode(bytes[0]) : null;
  strictDecoders[codePage] ??= new TextDecoder(label, { fatal: true });
  let character;
  try {
    character = strictDecoders[codePage].decode(bytes);
  } catch {
    return null;
  }
  return [...character].length === 1 && !/[\p{Cc}\p{Cf}\p{Zl}\p{Zp}\uFFFD]/u.test(character) ? character : null;
}
