// The playground in a real headless Chromium: through its script API the wasm programs give byte for
// byte the native programs' output and statuses, and bad input is refused; through the page itself
// typing, keys, links and the arguments mode show what the programs do. Every test opens a page of
// its own, so that any test runs alone and in any order, and checks that its page logged no error.
// Usage: node browser_test.mjs SITE_DIR NATIVE_ARGCON NATIVE_ARGBOX EXEC_LINE WORK_DIR LOCALE_DIR NATIVE_ARGLINE
// LOCALE_DIR holds a Shift_JIS locale named ja_JP.SJIS, so that the native programs run under 932.
// ORDER_SEED=N runs the tests in an order shuffled by N instead of the order of this file.
import { test as nodeTest, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, statSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { AxePuppeteer } from '@axe-core/puppeteer';
import { serveSite, launchBrowser, openPage } from './browser.mjs';

const [siteDir, nativeArgcon, nativeArgbox, execLine, workDir, localeDir, nativeArgline] = process.argv.slice(2);
const localeOf = { 1252: 'C', 932: 'ja_JP.SJIS' };

const bytes = (text) => Array.from(text, (character) => character.charCodeAt(0) & 0xFF);
const hex = (list) => Buffer.from(list).toString('hex');

// The tests, registered at the end of the file in their order.
const tests = [];
const test = (name, body) => tests.push([name, body]);

let site, chromium;
before(async () => {
  site = await serveSite(siteDir);
  chromium = await launchBrowser();
});
after(async () => {
  await chromium?.close();
  site?.close();
});

// Runs body on a page of its own, opened at the site with fragment (and beforeLoad run before the
// page's scripts); the page must log no error.
async function withPage(body, { fragment = '', viewport, beforeLoad } = {}) {
  const { page, errors } = await openPage(chromium.browser, site.url + fragment, beforeLoad);
  try {
    if (viewport) await page.setViewport(viewport);
    await body(page);
    assert.deepEqual(errors, [], 'no console error, page error or failed request');
  } finally {
    await page.close();
  }
}

// ---- The native side

// The native programs, also copied into a folder whose name holds a space, for the empty line: that
// line makes argcon cut its own path.
const spacedDir = path.join(workDir, 'Orvanel programs');
mkdirSync(spacedDir, { recursive: true });
const programs = {
  argcon: { plain: path.resolve(nativeArgcon), spaced: path.join(spacedDir, 'argcon') },
  argbox: { plain: path.resolve(nativeArgbox), spaced: path.join(spacedDir, 'argbox') },
};
for (const program of Object.values(programs)) copyFileSync(program.plain, program.spaced);

function runNative(program, line, codePage, spaced) {
  const executable = spaced ? programs[program].spaced : programs[program].plain;
  const run = spawnSync(execLine, [executable, hex(line)], {
    stdio: ['ignore', 'pipe', 'pipe'],
    env: { ...process.env, LOCPATH: localeDir, LC_ALL: localeOf[codePage], LANG: '' },
    timeout: 600000,
  });
  // exec_line says on standard error why it could not start the program; the programs write nothing there.
  if (run.error || run.status === null || run.stderr.length > 0) {
    throw new Error(`native ${program} did not run: ${run.error ?? run.stderr}`);
  }
  return { stdout: [...run.stdout], status: run.status, executable };
}

// ---- The wasm side, through the script API: every case of a list in one call into the page

async function runWasm(page, cases) {
  return page.evaluate(async (list) => {
    const results = [];
    for (const { program, line, codePage, moduleName } of list) {
      const options = { codePage, moduleName: Uint8Array.from(moduleName) };
      if (program === 'argcon') {
        const run = await orvanel.argcon(Uint8Array.from(line), { ...options, output: 'pipe' });
        const joined = run.writes.flatMap((chunk) => Array.from(chunk));
        results.push({ stdout: Array.from(run.stdout), joined, status: run.status });
      } else {
        const run = await orvanel.argbox(Uint8Array.from(line), options);
        results.push({
          boxes: run.boxes.map((box) => ({ text: Array.from(box.text), caption: box.caption, style: box.style })),
          status: run.status,
        });
      }
    }
    return results;
  }, cases);
}

// Each line through both programs, natively and in the page, under one code page.
async function compareLines(page, lines, codePage) {
  const cases = [];
  const expected = [];
  for (const { name, line } of lines) {
    for (const program of ['argcon', 'argbox']) {
      const native = runNative(program, line, codePage, line.length === 0);
      cases.push({ program, line, codePage, moduleName: bytes(native.executable) });
      expected.push({ name, program, native });
    }
  }
  const results = await runWasm(page, cases);
  results.forEach((wasm, index) => {
    const { name, program, native } = expected[index];
    const label = `${program} under ${codePage}: ${name} (line ${hex(cases[index].line).slice(0, 80)})`;
    if (program === 'argcon') {
      assert.deepEqual(wasm.stdout, native.stdout, `${label}: standard output`);
      assert.deepEqual(wasm.joined, wasm.stdout, `${label}: the writes make up standard output`);
      // No key is queued, so the wait fails: -1, which native exit statuses keep as 255.
      assert.equal(wasm.status, -1, `${label}: status`);
      assert.equal(native.status, 255, `${label}: native status`);
    } else {
      assert.equal(wasm.boxes.length, 1, `${label}: one box`);
      const [box] = wasm.boxes;
      assert.equal(box.caption, 'Orvanel.', label);
      assert.equal(box.style, 0x40, label);
      assert.deepEqual([...bytes('Orvanel.\n'), ...box.text, 10], native.stdout, `${label}: box text`);
      assert.equal(wasm.status, 0, label);
      assert.equal(native.status, 0, label);
    }
  });
}

const every_byte = [];
for (let byte = 1; byte <= 0xFF; byte++) every_byte.push(byte);

const ruleLines = [
  ['every byte 0x01-0xFF', [...bytes('prog '), ...every_byte]],
  ['every byte 0x01-0xFF in quotes', [...bytes('prog "'), ...every_byte, ...bytes('" z')]],
  ['plain words', bytes('prog a b  c')],
  ['only the program name', bytes('prog')],
  ['separators: tabs and control bytes', bytes('prog\ta\x01b\x1Fc \x0Bd\x7Fe')],
  ['leading and trailing separators', bytes('  prog  a  ')],
  ['quoted program name with a space', bytes('"C:\\Program Files\\x.exe" a')],
  ['unterminated quoted program name', bytes('"C:\\Program Files\\x.exe a b')],
  ['backslash in the program name', bytes('C:\\a\\"b c" d')],
  ['a quoted argument', bytes('prog "a b" c')],
  ['quotes in the middle', bytes('prog a"b c"d e')],
  ['an empty quoted argument', bytes('prog "" x')],
  ['a lone pair of quotes', bytes('prog ""')],
  ['doubled quotes inside a stretch', bytes('prog "a""b" "c""" """"')],
  ['an unterminated quote', bytes('prog "a b')],
  ['a quote right after a stretch', bytes('prog "a b"c d')],
  ['one backslash before a quote', bytes('prog a\\"b c')],
  ['two backslashes before a quote', bytes('prog a\\\\"b c"')],
  ['three backslashes before a quote', bytes('prog a\\\\\\"b c')],
  ['four backslashes before a quote', bytes('prog \\\\\\\\" x"')],
  ['backslashes not before a quote', bytes('prog a\\b\\\\c\\\\\\ d\\')],
  ['backslash closing a stretch', bytes('prog "a\\" b" c')],
  ['escaped quotes around a word', bytes('prog \\"a b\\"')],
  ['lead byte before a quote', [...bytes('prog a'), 0x81, ...bytes('"b c" d')]],
  ['lead byte before a backslash and a quote', [...bytes('prog '), 0x81, ...bytes('\\"a b"')]],
  ['lead byte inside a stretch before its quote', [...bytes('prog "a'), 0xE0, ...bytes('" b c')]],
  ['lead byte before a space', [...bytes('prog '), 0x9F, ...bytes(' a')]],
  ['lead byte in the program name before a space', [0x81, ...bytes(' a b')]],
  ['quoted program name ending in a lead byte', [...bytes('"p'), 0x81, ...bytes('" a')]],
  ['lead byte at the end', [...bytes('prog a'), 0x81]],
  ['lone lead byte at the end', [...bytes('prog '), 0xFC]],
  ['lead byte at the end of a stretch', [...bytes('prog "a'), 0x81]],
  ['two-byte characters', [...bytes('prog '), 0x82, 0xA0, 0x82, 0xA2, ...bytes(' "'), 0x82, 0xA4, 0x20, 0x81, 0x5C, ...bytes('"')]],
  ['high bytes that lead nothing', [...bytes('prog '), 0x80, 0xA0, 0xDF, 0xFD, 0xFE, 0xFF]],
  ['the empty line: argcon cuts its own path, which holds a space', []],
].map(([name, line]) => ({ name, line }));

// Every byte alone between two letters, so that each shows its own effect.
const singleByteLines = every_byte.map((byte) => ({ name: `byte ${byte.toString(16)}`, line: [...bytes('prog a'), byte, ...bytes('b c')] }));

for (const codePage of [1252, 932]) {
  test(`the table of lines under ${codePage}: wasm equals native`, async () => {
    await withPage((page) => compareLines(page, ruleLines, codePage));
  });
  test(`every byte between two letters under ${codePage}: wasm equals native`, async () => {
    await withPage((page) => compareLines(page, singleByteLines, codePage));
  });
}

// A small seeded generator, so that a failing line can be made again with SEED.
function generator(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6D2B79F5) >>> 0;
    let value = state;
    value = Math.imul(value ^ (value >>> 15), value | 1);
    value ^= value + Math.imul(value ^ (value >>> 7), value | 61);
    return ((value ^ (value >>> 14)) >>> 0) / 4294967296;
  };
}

test('random lines under 1252 and 932: wasm equals native', async () => {
  const seed = Number(process.env.SEED ?? Date.now() % 1000000);
  console.log(`random lines: seed ${seed} (SEED=${seed} makes them again)`);
  const random = generator(seed);
  const pick = (list) => list[Math.floor(random() * list.length)];
  const interesting = [0x20, 0x20, 0x09, 0x22, 0x22, 0x22, 0x5C, 0x5C, 0x5C, 0x61, 0x62, 0x81, 0x9F, 0xE0, 0xFC, 0x82, 0xA0, 0x01, 0x7F];
  const lines = [];
  for (let index = 0; index < 150; index++) {
    const length = 1 + Math.floor(random() * (index % 10 === 0 ? 2000 : 40));
    const line = [];
    while (line.length < length) line.push(random() < 0.7 ? pick(interesting) : 1 + Math.floor(random() * 255));
    lines.push({ name: `random line ${index}`, line });
  }
  await withPage(async (page) => {
    for (const codePage of [1252, 932]) await compareLines(page, lines, codePage);
  });
});

test('a 32767-byte line: wasm equals native', async () => {
  const line = bytes('prog ');
  while (line.length < 32767) line.push(line.length % 7 === 0 ? 0x22 : line.length % 3 === 0 ? 0x20 : 0x5C);
  await withPage((page) => compareLines(page, [{ name: '32767 bytes', line }], 1252));
});

test("the fields' text of any bytes gives those bytes back, in every code page", () => withPage(async (page) => {
  const wrong = await page.evaluate(async () => {
    const { codePages, fieldText, parseField } = await import('./code-pages.js');
    let state = 12345;
    const random = () => { state = (Math.imul(state, 1103515245) + 12345) >>> 0; return state >>> 16; };
    const wrongOnes = [];
    for (const { id } of codePages) {
      for (let round = 0; round < 300; round++) {
        const bytes = Uint8Array.from({ length: 1 + (random() % 12) }, () => (random() % 3 === 0 ? [0x5C, 0x74, 0x78, 0x30][random() % 4] : 1 + (random() % 255)));
        const text = fieldText(bytes, id);
        const back = parseField(text, id);
        if (back.problems.length || back.bytes.join() !== bytes.join()) wrongOnes.push(`${id}: ${bytes.join()} -> ${JSON.stringify(text)}`);
      }
    }
    return wrongOnes.slice(0, 5);
  });
  assert.deepEqual(wrong, []);
}));

test('each module is at most 16 KiB', () => {
  for (const module of ['argcon.wasm', 'argbox.wasm', 'explain.wasm']) {
    assert.ok(statSync(path.join(siteDir, module)).size <= 16384, `${module} is over 16384 bytes`);
  }
});

test('the output kinds, queued keys and a fresh module for every run, through the script API', () => withPage(async (page) => {
  const runs = await page.evaluate(async () => {
    const line = Uint8Array.from('p a b', (character) => character.charCodeAt(0));
    const text = (chunk) => String.fromCharCode(...chunk);
    const summary = (run) => ({ writes: run.writes.map(text), status: run.status });
    return {
      console: summary(await orvanel.argcon(line, { output: 'console' })),
      pipe: summary(await orvanel.argcon(line, { output: 'pipe' })),
      missing: summary(await orvanel.argcon(line, { output: 'missing' })),
      keyUpThenLetter: summary(await orvanel.argcon(line, {
        output: 'missing', keys: [{ keyDown: false, char: 0x62, scan: 0x30, flags: 0 }, { keyDown: true, char: 0x61, scan: 0x1E, flags: 0 }] })),
      f1: summary(await orvanel.argcon(line, { output: 'missing', keys: [{ keyDown: true, char: 0, scan: 0x3B, flags: 0 }] })),
      afterF1: summary(await orvanel.argcon(line, { output: 'missing' })),
      signed: summary(await orvanel.argcon(line, { output: 'missing', keys: [{ keyDown: true, char: 0xE9, scan: 0x1E, flags: 0 }] })),
    };
  });
  assert.deepEqual(runs.console.writes, ['ORVANEL by Kestrum\r\n-----\r\n', 'a', ' \r\n', 'b', ' \r\n',
    '-----\r\nPress any key to exit.']);
  assert.deepEqual(runs.pipe.writes, ['ORVANEL by Kestrum\r\n-----\r\na \r\nb \r\n-----\r\nPress any key to exit.']);
  assert.deepEqual(runs.missing, { writes: [], status: -1 });
  assert.equal(runs.keyUpThenLetter.status, 0x61, 'a key going up is passed over');
  assert.equal(runs.f1.status, 0, 'F1 gives the first byte of its two-byte code');
  assert.equal(runs.afterF1.status, -1, 'no pending byte is left from the run before');
  assert.equal(runs.signed.status, 0xE9, 'a character byte above 0x7F is its unsigned value');
}));

// Every memory an instance of the page's thread was given or made, counted as the instances start,
// and how many instances were given a memory that still held bytes of a run before.
function countMemories() {
  const instantiate = WebAssembly.instantiate;
  self.memoriesSeen = new Set();
  self.uncleared = 0;
  WebAssembly.instantiate = async function counted(...given) {
    for (const value of Object.values(given[1]?.env ?? {})) {
      if (value instanceof WebAssembly.Memory && new Uint32Array(value.buffer).some((word) => word !== 0)) self.uncleared++;
    }
    const made = await instantiate.apply(this, given);
    const instance = made.instance ?? made;
    const values = [...Object.values(instance.exports), ...Object.values(given[1] ?? {}).flatMap((module) => Object.values(module))];
    for (const value of values) if (value instanceof WebAssembly.Memory) self.memoriesSeen.add(value);
    return made;
  };
}

test('calls started together wait their turn and each gets its own answer; calls one after another keep one memory per module',
  () => withPage(async (page) => {
    const together = await page.evaluate(async () => {
      const text = (bytes) => String.fromCharCode(...bytes);
      const calls = Array.from({ length: 400 }, (_, index) => {
        const word = `w${index}`;
        if (index % 4 === 0) return orvanel.argcon(`p ${word}`, { output: 'pipe' }).then((run) => text(run.stdout).includes(`\r\n${word} \r\n`));
        if (index % 4 === 1) return orvanel.argbox(`p ${word}`).then((run) => text(run.boxes[0].text) === `${word} `);
        if (index % 4 === 2) return orvanel.quote([word, 'a b']).then((made) => text(made.dialog).endsWith(` ${word} "a b"`));
        // Long enough for the worker.
        return orvanel.argbox(`p ${word} ${'x'.repeat(5000)}`).then((run) => text(run.boxes[0].text).startsWith(`${word} x`));
      });
      const outcomes = await Promise.allSettled(calls);
      return outcomes.map((outcome, index) => (outcome.status === 'fulfilled' ? outcome.value : `${index}: ${outcome.reason}`));
    });
    assert.deepEqual(together.filter((outcome) => outcome !== true), []);
    const memories = await page.evaluate(async () => {
      for (let index = 0; index < 2000; index++) {
        await orvanel.argcon(`p ${index}`);
        await orvanel.argbox(index % 100 === 0 ? `p ${'y '.repeat(2500)}` : `p ${index}`);
        if (index % 10 === 0) await orvanel.quote([`${index}`]);
      }
      return { count: self.memoriesSeen.size, uncleared: self.uncleared };
    });
    // The page also explains the line it opens with: explain.wasm's is the third.
    assert.deepEqual(memories, { count: 3, uncleared: 0 }, 'one memory for each of argcon, argbox and explain on the page, cleared for every run');
  }, { beforeLoad: countMemories }));

// ---- The script API refuses bad input

// Each call, as the page's code, with the error it must reject with; the message must name the
// option and what it allows.
const p = 'new Uint8Array([0x70, 0x20, 0x61])';
const key = (fields) => `{ keys: [${fields}] }`;
const badCalls = [
  ['orvanel.argcon(42)', TypeError, /^orvanel\.argcon: line must be a Uint8Array \(its bytes\) or a string .*, not number 42$/],
  ['orvanel.argcon(new ArrayBuffer(3))', TypeError, /line must be a Uint8Array.*not an ArrayBuffer$/],
  ['orvanel.argcon({})', TypeError, /line must be a Uint8Array.*not an Object$/],
  ['orvanel.argcon([0x70])', TypeError, /line must be a Uint8Array.*not an array/],
  ['orvanel.argcon()', TypeError, /line must be a Uint8Array.*, not undefined$/],
  // Values that only look like bytes, and values that cannot be looked into, get the API's own message.
  ['orvanel.argcon(new Proxy(new Uint8Array([0x70]), {}))', TypeError,
    /^orvanel\.argcon: line must be a Uint8Array .*, not an object that only looks like a Uint8Array \(a Proxy of one, say\)$/],
  ['orvanel.argcon(Object.create(Uint8Array.prototype))', TypeError, /line must be a Uint8Array .*, not an object that only looks like a Uint8Array/],
  ['(() => { const { proxy, revoke } = Proxy.revocable({}, {}); revoke(); return orvanel.argcon(proxy); })()', TypeError,
    /^orvanel\.argcon: line must be a Uint8Array .*, not a revoked Proxy$/],
  [`(() => { const { proxy, revoke } = Proxy.revocable({}, {}); revoke(); return orvanel.argcon(${p}, proxy); })()`, TypeError,
    /^orvanel\.argcon: options must be an object or omitted, not a revoked Proxy$/],
  ['(() => { const bytes = new Uint8Array(3); structuredClone(bytes.buffer, { transfer: [bytes.buffer] }); return orvanel.argbox(bytes); })()',
    TypeError, /^orvanel\.argbox: line is a Uint8Array whose buffer is detached/],
  // The bytes are copied by the API itself: a slice of the value's own could hide the 0 byte.
  ['(() => { const bytes = new Uint8Array([0x70, 0, 0x61]); bytes.slice = () => new Uint8Array([0x70]); return orvanel.argcon(bytes); })()',
    RangeError, /line holds a 0 byte at index 1/],
  ['(() => { class Bytes extends Uint8Array { static get [Symbol.species]() { return Uint8Array.bind(null, [0x70]); } } return orvanel.argbox(new Bytes([0x70, 0])); })()',
    RangeError, /line holds a 0 byte at index 1/],
  ['orvanel.argcon(() => 1)', TypeError, /line must be a Uint8Array .*, not a function$/],
  // A string longer than any line is refused before it is written in the code page.
  ["orvanel.argcon('a'.repeat(40000) + '\\u8868')", RangeError,
    /^orvanel\.argcon: line is 40001 characters, so at least as many bytes: a Windows command line holds at most 32767$/],
  ["orvanel.argcon('p \\uD800', { codePage: 65001 })", RangeError, /line holds a lone surrogate \(U\+D800\) at index 2, which has no bytes 1-255 in code page 65001/],
  ["orvanel.argbox('p \\uDC00x', { codePage: 1252 })", RangeError, /line holds a lone surrogate \(U\+DC00\) at index 2/],
  ['orvanel.argbox(null)', TypeError, /^orvanel\.argbox: line must be a Uint8Array.*not null/],
  ['orvanel.argcon(new Uint8Array([0x70, 0, 0x61]))', RangeError, /line holds a 0 byte at index 1: its bytes must be 1-255/],
  ['orvanel.argbox("p\\0a")', RangeError, /line holds a NUL character at index 1/],
  ['orvanel.argcon(new Uint8Array(32768).fill(0x61))', RangeError, /line is 32768 bytes: a Windows command line holds at most 32767/],
  ['orvanel.argbox(new Uint8Array(100000).fill(0x61))', RangeError, /line is 100000 bytes: .* at most 32767/],
  ['orvanel.argcon("p \\u8868")', RangeError, /line holds the character 表 \(U\+8868\) at index 2, which has no bytes 1-255 in code page 1252/],
  ['orvanel.argcon("p \\u00e9", { codePage: 932 })', RangeError, /U\+00E9.*code page 932/],
  [`orvanel.argcon(${p}, { codePage: 1234 })`, RangeError, /codePage must be one of 1252, .*932.*, not 1234$/],
  [`orvanel.argcon(${p}, { codePage: '932' })`, TypeError, /codePage must be a number, one of 1252.*not the string "932"/],
  [`orvanel.argbox(${p}, { codePage: 932.5 })`, RangeError, /codePage must be one of .*not 932\.5/],
  [`orvanel.argcon(${p}, { output: 'bogus' })`, RangeError, /output must be one of console, pipe, file, missing, not "bogus"/],
  [`orvanel.argcon(${p}, { output: 1 })`, TypeError, /output must be one of the strings console, pipe, file, missing/],
  [`orvanel.argcon(${p}, { codepage: 932 })`, TypeError, /unknown option "codepage"; the options are codePage, output, keys, moduleName/],
  [`orvanel.argbox(${p}, { output: 'pipe' })`, TypeError, /^orvanel\.argbox: unknown option "output"; the options are codePage, moduleName$/],
  [`orvanel.argcon(${p}, 5)`, TypeError, /options must be an object or omitted, not number 5/],
  [`orvanel.argcon(${p}, [])`, TypeError, /options must be an object or omitted, not an array/],
  [`orvanel.argcon(${p}, { moduleName: 7 })`, TypeError, /moduleName must be a Uint8Array/],
  [`orvanel.argbox(${p}, { moduleName: new Uint8Array([0x61, 0]) })`, RangeError, /moduleName holds a 0 byte at index 1/],
  // A program path is held to what a path can be, and named so.
  [`orvanel.argcon(${p}, { moduleName: new Uint8Array(32768).fill(0x61) })`, RangeError,
    /^orvanel\.argcon: moduleName is 32768 bytes: a Windows program path holds at most 32767$/],
  [`orvanel.argbox(${p}, { moduleName: 'a'.repeat(40000) })`, RangeError,
    /^orvanel\.argbox: moduleName is 40000 characters, so at least as many bytes: a Windows program path holds at most 32767$/],
  [`orvanel.quote(['a'], { moduleName: new Uint8Array(32768).fill(0x61) })`, RangeError,
    /^orvanel\.quote: moduleName is 32768 bytes: a Windows program path holds at most 32767$/],
  [`orvanel.argcon(${p}, { keys: 'a' })`, TypeError, /keys must be an array of key records \{ keyDown, char, scan, flags \}, not the string "a"/],
  [`orvanel.argcon(${p}, ${key('null')})`, TypeError, /keys\[0\] must be a key record \{ keyDown, char, scan, flags \}, not null/],
  [`orvanel.argcon(${p}, ${key('{ keyDown: true }, 3')})`, TypeError, /keys\[1\] must be a key record.*not number 3/],
  [`orvanel.argcon(${p}, ${key('{ keyDown: 0 }')})`, TypeError, /keys\[0\]\.keyDown must be true \(the key went down\) or false \(it went up\), not number 0/],
  [`orvanel.argcon(${p}, ${key("{ keyDown: 'no' }")})`, TypeError, /keys\[0\]\.keyDown must be true .* not the string "no"/],
  [`orvanel.argcon(${p}, ${key('{ keyDown: null }')})`, TypeError, /keys\[0\]\.keyDown must be true .* not null/],
  [`orvanel.argcon(${p}, ${key('{ char: 97 }')})`, TypeError, /keys\[0\]\.keyDown must be true .* not undefined/],
  [`orvanel.argcon(${p}, ${key('{ keyDown: true, char: 300 }')})`, RangeError, /keys\[0\]\.char must be an integer 0-255 \(the character byte, 0 for none\), not 300/],
  [`orvanel.argcon(${p}, ${key('{ keyDown: true, char: -1 }')})`, RangeError, /keys\[0\]\.char must be an integer 0-255.*not -1/],
  [`orvanel.argcon(${p}, ${key('{ keyDown: true, char: 9.5 }')})`, RangeError, /keys\[0\]\.char must be an integer 0-255.*not 9\.5/],
  [`orvanel.argcon(${p}, ${key("{ keyDown: true, char: 'a' }")})`, TypeError, /keys\[0\]\.char must be a number, an integer 0-255/],
  [`orvanel.argcon(${p}, ${key('{ keyDown: true, scan: 65536 }')})`, RangeError, /keys\[0\]\.scan must be an integer 0-65535 \(the scan code\), not 65536/],
  [`orvanel.argcon(${p}, ${key('{ keyDown: true, scan: NaN }')})`, RangeError, /keys\[0\]\.scan must be an integer 0-65535.*not NaN/],
  [`orvanel.argcon(${p}, ${key("{ keyDown: true, flags: 'x' }")})`, TypeError, /keys\[0\]\.flags must be a number, an integer made of the console's flags \(RIGHT_ALT_PRESSED 0x1, .*ENHANCED_KEY 0x100\)/],
  [`orvanel.argcon(${p}, ${key('{ keyDown: true, flags: 0x200 }')})`, RangeError, /keys\[0\]\.flags must be an integer made of the console's flags .*, not 512/],
  [`orvanel.argcon(${p}, ${key('{ keyDown: true, flags: -1 }')})`, RangeError, /keys\[0\]\.flags must be .*, not -1/],
  [`orvanel.argcon(${p}, ${key('{ keyDown: true, repeat: 2 }')})`, TypeError, /keys\[0\] has an unknown field "repeat"; a key record has keyDown, char, scan, flags/],
  // A hole in the array is no key record, nor is what the array could inherit there.
  [`orvanel.argcon(${p}, ${key(', { keyDown: true, char: 97 }')})`, TypeError, /^orvanel\.argcon: keys\[0\] must be a key record \{ keyDown, char, scan, flags \}, not undefined$/],
  [`(() => { Array.prototype[0] = { keyDown: true, char: 97 }; try { return orvanel.argcon(${p}, ${key(', { keyDown: true }')}); } finally { delete Array.prototype[0]; } })()`,
    TypeError, /keys\[0\] must be a key record .*, not undefined$/],
  [`orvanel.argcon(${p}, { keys: new Uint8Array(2) })`, TypeError, /keys must be an array of key records .*, not a Uint8Array$/],
  // Only the options' and the key records' own properties are taken; an inherited one is named.
  [`(() => { Object.prototype.codePage = 932; try { return orvanel.argcon(${p}, {}); } finally { delete Object.prototype.codePage; } })()`,
    TypeError, /^orvanel\.argcon: options\.codePage is inherited: only the own properties of options are taken$/],
  [`orvanel.argbox(${p}, Object.create({ moduleName: 'x.exe' }))`, TypeError, /^orvanel\.argbox: options\.moduleName is inherited/],
  [`orvanel.argcon(${p}, ${key('Object.create({ keyDown: true })')})`, TypeError, /^orvanel\.argcon: keys\[0\]\.keyDown is inherited: only the own properties of keys\[0\] are taken$/],
  // Each field is read once: the value checked is the value used.
  [`(() => { let reads = 0; return orvanel.argcon(${p}, { get codePage() { return ++reads === 1 ? 1234 : 1252; } }); })()`, RangeError, /codePage must be one of .*, not 1234$/],
];

// Each call of the table rejects with its error type, with a message that matches; every row that
// does not is named.
async function assertRejections(page, calls) {
  const wrong = [];
  for (const [call, type, message] of calls) {
    const outcome = await page.evaluate(`(async () => ${call})().then(() => ({ resolved: true }),
      (error) => ({ type: error?.constructor.name, message: error?.message }))`);
    if (outcome.type !== type.name || !message.test(outcome.message)) wrong.push(`${call}: ${JSON.stringify(outcome)}`);
  }
  assert.deepEqual(wrong, []);
}

test('the script API rejects bad input with a TypeError or RangeError that names the option', () => withPage((page) => assertRejections(page, badCalls)));

test('the script API takes a string in the code page, omitted or null options, and each key field as given', () => withPage(async (page) => {
  const runs = await page.evaluate(async () => {
    const argumentsOf = (run) => Array.from(run.stdout);
    return {
      japanese: argumentsOf(await orvanel.argcon('p \u8868"a b"', { codePage: 932, output: 'pipe' })),
      western: argumentsOf(await orvanel.argcon('p \u00e9', { output: 'pipe' })),
      omitted: (await orvanel.argbox(new Uint8Array([0x70, 0x20, 0x61]))).boxes[0].text.length,
      nullOptions: (await orvanel.argcon(new Uint8Array([0x70]), null)).status,
      longest: (await orvanel.argcon(new Uint8Array(32767).fill(0x61))).status,
      keyUp: (await orvanel.argcon('p', { keys: [{ keyDown: false, char: 0x61 }, { keyDown: true, char: 0x62, scan: 0x30, flags: 0x1FF }] })).status,
    };
  });
  const body = (list) => list.slice('ORVANEL by Kestrum\r\n-----\r\n'.length, list.length - '-----\r\nPress any key to exit.'.length);
  // Under 932 the character's second byte 0x5C is no backslash, so the quotes still group.
  assert.deepEqual(body(runs.japanese), [0x95, 0x5C, ...bytes('a b \r\n')]);
  assert.deepEqual(body(runs.western), [0xE9, ...bytes(' \r\n')]);
  assert.equal(runs.omitted, 2);
  assert.equal(runs.nullOptions, -1);
  assert.equal(runs.longest, -1, 'a line of 32767 bytes is taken');
  assert.equal(runs.keyUp, 0x62, 'a key going up is passed over; every flag is allowed');
}));

// Calls the API takes, each an expression of the page's code with what it must come to: each value
// read once and the value checked used, only own properties, bytes from any realm.
const takenCalls = [
  ["(async () => { let reads = 0; const made = await orvanel.quote(['a'], { get moduleName() { return ++reads === 1 ? 'q' : undefined; } }); " +
    'return [text(made.console), text(made.dialog), reads]; })()', ['q a', 'q a', 1]],
  ["(async () => { let reads = 0; const run = await orvanel.argcon('p', { keys: [{ get keyDown() { return ++reads === 1; }, char: 97 }] }); " +
    'return [run.status, reads]; })()', [97, 1]],
  ["(async () => { let reads = 0; const run = await orvanel.argcon('p', { get keys() { reads++; return [{ keyDown: true, char: 98 }]; } }); " +
    'return [run.status, reads]; })()', [98, 1]],
  // An option on Object.prototype is nobody's option: the calls without options go on as before.
  ['(async () => { Object.prototype.codePage = 932; Object.prototype.moduleName = "x"; try { ' +
    'const run = await orvanel.argcon(Uint8Array.of(0x70, 0x20, 0x81, 0x22, 0x61, 0x20, 0x62, 0x22)); ' +
    "const made = await orvanel.quote(['a']); " +
    'return [text(run.stdout).split("\\n").length, text(made.console)]; } finally { delete Object.prototype.codePage; delete Object.prototype.moduleName; } })()',
  [5, '"C:\\Program Files\\Orvanel\\argcon.exe" a']],
  // A Uint8Array, an array and a key record of another realm are taken like this realm's.
  ['(async () => { const frame = document.createElement("iframe"); document.body.append(frame); try { const other = frame.contentWindow; ' +
    "const run = await orvanel.argcon(new other.Uint8Array([0x70, 0x20, 0x61]), other.eval(`({ output: 'pipe', keys: [{ keyDown: true, char: 99 }] })`)); " +
    "const made = await orvanel.quote(other.eval(`[new Uint8Array([0x62])]`), { moduleName: new other.Uint8Array([0x70]) }); " +
    'return [text(run.stdout).includes("\\na \\r\\n"), run.status, text(made.console)]; } finally { frame.remove(); } })()',
  [true, 99, 'p b']],
  ['(async () => { class Bytes extends Uint8Array {} const box = await orvanel.argbox(new Bytes([0x70, 0x20, 0x61])); return text(box.boxes[0].text); })()', 'a '],
];

test('the script API reads each value once, takes only own properties, and takes bytes of another realm', () => withPage(async (page) => {
  const outcomes = await page.evaluate(async (calls) => {
    self.text = (bytes) => String.fromCharCode(...bytes);
    const all = [];
    for (const call of calls) all.push(await eval(call).catch((error) => `refused: ${error.message}`));
    return all;
  }, takenCalls.map(([call]) => call));
  assert.deepEqual(outcomes, takenCalls.map(([, expected]) => expected));
}));

// ---- The explanation of a line, through the script API

// What orvanel.explain resolves to, with every byte string as an array of numbers.
function explainInPage(page, cases) {
  return page.evaluate(async (list) => {
    const plain = ({ text, path, elements, bytes }) => ({
      text: Array.from(text), ...(path && { path }), elements: elements.map((element) => Array.from(element)), bytes,
    });
    const results = [];
    for (const { line, codePage, moduleName } of list) {
      const options = moduleName === undefined ? { codePage } : { codePage, moduleName: Uint8Array.from(moduleName) };
      const explained = await orvanel.explain(typeof line === 'string' ? line : Uint8Array.from(line), options);
      results.push({ console: plain(explained.console), dialog: plain(explained.dialog) });
    }
    return results;
  }, cases);
}

const explainRows = [
  {
    line: 'p "a b"\\"', codePage: 1252,
    console: { elements: ['p', 'a b"'], places: [0, -1, 1, 1, 1, 1, 1, 1, 1],
      roles: ['program-name', 'separator', 'quote-opens', 'ordinary', 'separator-quoted', 'ordinary', 'quote-closes', 'backslash-dropped', 'quote-escaped'] },
    dialog: { elements: ['p', 'a b\\'], places: [0, -1, 1, 1, 1, 1, 1, 1, 1],
      roles: ['program-name', 'separator', 'quote-opens', 'ordinary', 'separator-quoted', 'ordinary', 'quote-closes', 'ordinary', 'quote-opens'] },
  },
  {
    line: [0x70, 0x20, 0x81, 0x5C, 0x22, 0x61, 0x22], codePage: 932,
    console: { elements: ['p', '\x81\\a'], places: [0, -1, 1, 1, 1, 1, 1],
      roles: ['program-name', 'separator', 'lead-byte', 'second-byte', 'quote-opens', 'ordinary', 'quote-closes'] },
    dialog: { elements: ['p', '\x81\\a'], places: [0, -1, 1, 1, 1, 1, 1],
      roles: ['program-name', 'separator', 'lead-byte', 'second-byte', 'quote-opens', 'ordinary', 'quote-closes'] },
  },
  {
    line: 'p "" x "', codePage: 65001,
    console: { elements: ['p', '', 'x', ''], places: [0, -1, 1, 1, -1, 2, -1, 3],
      roles: ['program-name', 'separator', 'quote-opens', 'quote-closes', 'separator', 'ordinary', 'separator', 'quote-opens'] },
    dialog: { elements: ['p', 'x'], places: [0, -1, -1, -1, -1, 1, -1, -1],
      roles: ['program-name', 'separator', 'quote-pair-skipped', 'quote-pair-skipped', 'separator', 'ordinary', 'separator', 'quote-last'] },
  },
  {
    // The empty line: argcon's rules cut the module name, argbox's find the empty program name alone.
    line: '', codePage: 1252, moduleName: bytes('C:\\Program Files\\p.exe'),
    console: { elements: ['C:\\Program', 'Files\\p.exe'], places: [...Array(10).fill(0), -1, ...Array(11).fill(1)],
      roles: [...Array(10).fill('program-name'), 'separator', 'ordinary', 'ordinary', 'ordinary', 'ordinary', 'ordinary', 'backslash', ...Array(5).fill('ordinary')] },
    dialog: { elements: [''], places: [], roles: [] },
  },
];

test("orvanel.explain: each byte's element, copy and role under both rule sets, the module name for the empty line", () => withPage(async (page) => {
  const results = await explainInPage(page, explainRows);
  explainRows.forEach((row, index) => {
    for (const rules of ['console', 'dialog']) {
      const label = `${rules}: ${JSON.stringify(row.line)} under ${row.codePage}`;
      const { text, elements, bytes: records } = results[index][rules];
      const walked = rules === 'console' && row.line.length === 0 ? row.moduleName : typeof row.line === 'string' ? bytes(row.line) : row.line;
      assert.deepEqual(text, walked, `${label}: the text walked`);
      assert.deepEqual(elements, row[rules].elements.map(bytes), `${label}: elements`);
      assert.deepEqual(records.map((record) => record.role), row[rules].roles, `${label}: roles`);
      assert.deepEqual(records.map((record) => record.element), row[rules].places, `${label}: the element of each byte`);
      // The bytes marked copied into element k, in order, are element k.
      const copied = elements.map(() => []);
      records.forEach((record, at) => { if (record.copied) copied[record.element].push(text[at]); });
      assert.deepEqual(copied, elements, `${label}: the copied bytes are the elements`);
      for (const record of records) assert.match(record.sentence, /^[a-z].{20,}$/, `${label}: a sentence for every byte`);
    }
  });
  const [{ console: { bytes: [, , , , , , , dropped] } }] = results;
  assert.equal(dropped.sentence, 'the one backslash before a quote, dropped: 1 becomes 0, and the quote is copied as a quote');
}));

// The empty line with a program path longer than argcon's 260-byte buffer, a space on either side of
// the cut: orvanel.explain walks exactly what orvanel.argcon cuts, and says how much of the path that is.
test('orvanel.explain of the empty line walks what argcon keeps of a long moduleName, as orvanel.argcon cuts it', () => withPage(async (page) => {
  const folder = `C:\\${'d'.repeat(250)}`;
  const names = [`${folder}\\a b\\x y`, `${folder}\\a b\\${'x'.repeat(55)} z`, `${folder}\\a b`, 'C:\\a b\\argcon.exe', ''];
  const results = await page.evaluate(async (list) => {
    const text = (bytes) => String.fromCharCode(...bytes);
    const all = [];
    for (const moduleName of list) {
      const explained = await orvanel.explain('', { moduleName });
      const run = await orvanel.argcon('', { moduleName });
      all.push({ elements: explained.console.elements.map(text), text: text(explained.console.text), path: explained.console.path,
        shown: text(run.stdout), dialogPath: explained.dialog.path });
    }
    return all;
  }, names);
  names.forEach((name, index) => {
    const { elements, text, path, shown, dialogPath } = results[index];
    const kept = Math.min(name.length, 259);
    assert.deepEqual(path, { length: name.length, kept }, `${name.length} bytes: path`);
    assert.equal(text, name.slice(0, kept), `${name.length} bytes: the text walked`);
    const args = elements.slice(1);
    const lines = args.length === 0 ? 'No command line!\r\n' : args.map((argument) => `${argument} \r\n`).join('');
    assert.equal(shown, `ORVANEL by Kestrum\r\n-----\r\n${lines}-----\r\nPress any key to exit.`, `${name.length} bytes: argcon shows the explained arguments`);
    assert.equal(dialogPath, undefined, 'argbox walks the line itself');
  });
  // 259 bytes kept: of the 261-byte path and of the 315-byte one, everything after "b\\x".
  assert.deepEqual(results[0].elements.slice(1), ['b\\x']);
  assert.equal(names[1].length, 315);
  assert.deepEqual(results[1].elements.slice(1), ['b\\x']);
  // A line of its own is walked with no path.
  assert.equal(await page.evaluate(async () => 'path' in (await orvanel.explain('p', { moduleName: 'C:\\a b' })).console), false);
}));

const badExplains = [
  ['orvanel.explain(42)', TypeError, /^orvanel\.explain: line must be a Uint8Array \(its bytes\) or a string .*, not number 42$/],
  ['orvanel.explain("p\\0a")', RangeError, /^orvanel\.explain: line holds a NUL character at index 1/],
  ['orvanel.explain(new Uint8Array(32768).fill(0x61))', RangeError, /line is 32768 bytes: .* at most 32767/],
  ['orvanel.explain("p \\u8868")', RangeError, /line holds the character 表 .* code page 1252/],
  ['orvanel.explain("p", { codePage: 437 })', RangeError, /^orvanel\.explain: codePage must be one of .*, not 437$/],
  ['orvanel.explain("p", { codePage: "932" })', TypeError, /codePage must be a number/],
  ['orvanel.explain("p", { moduleName: 7 })', TypeError, /^orvanel\.explain: moduleName must be a Uint8Array/],
  ['orvanel.explain("p", { moduleName: new Uint8Array([0x61, 0]) })', RangeError, /moduleName holds a 0 byte at index 1/],
  ['orvanel.explain("", { moduleName: new Uint8Array(32768).fill(0x61) })', RangeError,
    /^orvanel\.explain: moduleName is 32768 bytes: a Windows program path holds at most 32767$/],
  ['orvanel.explain("p", { output: "pipe" })', TypeError, /^orvanel\.explain: unknown option "output"; the options are codePage, moduleName$/],
  ['orvanel.explain("p", 5)', TypeError, /^orvanel\.explain: options must be an object or omitted, not number 5$/],
];

test('orvanel.explain rejects bad input with a TypeError or RangeError that names the option', () => withPage((page) => assertRejections(page, badExplains)));

// What the native argline explain --json says of a line. The line and the program name reach it byte
// for byte through the shell's printf (an octal escape for each byte that printf or the way to the
// shell would change), between two marks: the first keeps a leading '-' from being taken for an
// option, the last keeps a last line feed.
function explainNatively({ line, codePage, moduleName }) {
  const escaped = (list) => list.map((byte) => (byte > 0x20 && byte < 0x7F && byte !== 0x5C && byte !== 0x25
    ? String.fromCharCode(byte) : `\\${byte.toString(8).padStart(3, '0')}`)).join('');
  const script = 'program=$(printf "x$3x"); program=${program#x}; line=$(printf "x$4x"); line=${line#x}; '
    + 'exec "$1" explain --json --code-page "$2" --program "${program%x}" -- "${line%x}"';
  const run = spawnSync('sh', ['-c', script, 'sh', nativeArgline, String(codePage), escaped(moduleName), escaped(line)], {
    maxBuffer: 1 << 30, timeout: 600000,
  });
  if (run.error || run.status !== 0) throw new Error(`argline explain did not run: ${run.error ?? run.stderr}`);
  return JSON.parse(run.stdout.toString('latin1'));
}

test('orvanel.explain gives what argline explain --json gives for random lines under 1252, 932 and 65001, and a 32767-byte line', () => withPage(async (page) => {
  const seed = Number(process.env.SEED ?? Date.now() % 1000000);
  console.log(`explained lines: seed ${seed} (SEED=${seed} makes them again)`);
  const random = generator(seed);
  const interesting = [0x20, 0x09, 0x22, 0x22, 0x22, 0x5C, 0x5C, 0x5C, 0x61, 0x81, 0xE0, 0x01, 0x7F];
  const cases = [];
  for (let index = 0; index < 240; index++) {
    const line = Array.from({ length: Math.floor(random() * 30) }, () => (random() < 0.7 ? interesting[Math.floor(random() * interesting.length)] : 1 + Math.floor(random() * 255)));
    cases.push({ line, codePage: [1252, 932, 65001][index % 3], moduleName: bytes('C:\\a b\\argcon.exe') });
  }
  // Lines the way to argline must keep whole: a leading '-', a last line feed, the empty line.
  for (const line of [bytes('-p -a'), [0x70, 0x20, 0x0A], []]) cases.push({ line, codePage: 1252, moduleName: bytes('-C:\\x y\n') });
  const long = bytes('prog ');
  while (long.length < 32767) long.push(long.length % 7 === 0 ? 0x22 : long.length % 3 === 0 ? 0x20 : long.length % 5 === 0 ? 0x81 : 0x5C);
  cases.push({ line: long, codePage: 932, moduleName: bytes('p') });
  const native = cases.map(explainNatively);
  const inPage = await explainInPage(page, cases);
  cases.forEach(({ line, codePage }, index) => {
    assert.deepEqual(inPage[index], native[index], `${hex(line).slice(0, 80)} under ${codePage}`);
  });
}));

// ---- The numbers the page shares with the modules

test("the page's lead bytes are the ones the programs step by, in every code page it offers", () => withPage(async (page) => {
  const disagreements = await page.evaluate(async () => {
    const { codePages, isLeadByte } = await import('./code-pages.js');
    const offered = [...document.querySelectorAll('#code-page option')].map((option) => Number(option.value));
    const wrong = [];
    if (JSON.stringify(offered) !== JSON.stringify(codePages.map((codePage) => codePage.id))) wrong.push(`offered ${offered}`);
    for (const codePage of offered) {
      for (let byte = 0x80; byte <= 0xFF; byte++) {
        // p X"a b": a lead byte X takes the quote, so that a and b" are two arguments; any other X
        // leaves the quote to open a stretch, which makes one argument of it all.
        const run = await orvanel.argcon(Uint8Array.of(0x70, 0x20, byte, 0x22, 0x61, 0x20, 0x62, 0x22), { codePage, output: 'pipe' });
        const lines = Array.from(run.stdout).filter((value) => value === 0x0A).length;
        const programLead = lines === 5;
        if (programLead !== isLeadByte(codePage, byte)) wrong.push(`${codePage}: 0x${byte.toString(16)}`);
      }
    }
    return wrong;
  });
  assert.deepEqual(disagreements, []);
  // 932 has both single-byte and lead bytes above 0x80: the check above tells them apart.
}));

// ---- The page itself

const textOf = (page, selector) => page.$eval(selector, (element) => element.textContent);

// Waits until the cells of one column of the ArgumentList are the expected ones: the page answers
// every keystroke, so what it shows passes through the lines typed on the way.
async function waitForColumn(page, column, expected) {
  try {
    await page.waitForFunction((selector, wanted) => JSON.stringify([...document.querySelectorAll(selector)]
      .map((cell) => cell.textContent)) === wanted, { timeout: 30000 }, `#arguments td.${column}`, JSON.stringify(expected));
  } catch (error) {
    const shown = await page.$$eval(`#arguments td.${column}`, (list) => list.map((cell) => cell.textContent));
    assert.deepEqual(shown, expected, `the ArgumentList's ${column} column`);
    throw error;
  }
}

async function typeInto(page, selector, text) {
  await page.focus(selector);
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyA');
  await page.keyboard.up('Control');
  await page.keyboard.press('Backspace');
  await page.type(selector, text);
}

// Sets a field at once, as a paste does, and waits until the page has answered it.
async function setField(page, selector, value) {
  await page.$eval(selector, (field, text) => {
    self.answeredBefore = Number(document.documentElement.dataset.answered);
    field.value = text;
    field.dispatchEvent(new Event('input'));
  }, value);
  await page.waitForFunction(() => Number(document.documentElement.dataset.answered) > self.answeredBefore &&
    document.getElementById('argbox-working').hidden, { timeout: 300000 });
}

test('typing a line shows its arguments, its bytes and its box text', () => withPage(async (page) => {
  await typeInto(page, '#line', 'x "a b" c\\"d\\te');
  await page.waitForFunction(() => document.getElementById('box-text').textContent === 'a b c\\d\u2409e ' &&
    document.querySelectorAll('#arguments tr').length === 4, { timeout: 30000 });
  const rows = await page.$$eval('#arguments tr', (list) => list.map((row) =>
    ({ cells: [...row.cells].map((cell) => cell.textContent), neverShown: row.classList.contains('never-shown') })));
  assert.deepEqual(rows, [
    { cells: ['0 (never shown)', 'x', '78'], neverShown: true },
    { cells: ['1', 'a b', '61 20 62'], neverShown: false },
    { cells: ['2', 'c"d', '63 22 64'], neverShown: false },
    { cells: ['3', 'e', '65'], neverShown: false },
  ]);
  assert.equal(await textOf(page, '#line-bytes'), '14 bytes: 78 20 22 61 20 62 22 20 63 5C 22 64 09 65');
  assert.equal(await textOf(page, '#box-caption'), 'Orvanel.');
  assert.equal(await textOf(page, '#box-style'), 'owner 0 (none), style 0x40 (MB_OK | MB_ICONINFORMATION)');
  assert.equal(await page.$eval('#box-icon', (icon) => icon.hidden), false);
  const parameters = await page.$$eval('#parameters .text', (list) => list.map((item) => item.textContent));
  assert.deepEqual(parameters, ['a b', 'c\\d\u2409e']);
  assert.equal(await textOf(page, '#argcon-status'), 'none yet');
  assert.equal(await textOf(page, '#argbox-status'), '0 (0x0)');
  const stdout = await textOf(page, '#stdout');
  assert.equal(stdout, 'ORVANEL by Kestrum<CR><LF>\n-----<CR><LF>\na b <CR><LF>\nc"d <CR><LF>\ne <CR><LF>\n-----<CR><LF>\nPress any key to exit.');
}));

test('a code page, a byte escape and a typed character: under 932 a lead byte takes the byte after it', () => withPage(async (page) => {
  await page.select('#code-page', '932');
  await typeInto(page, '#line', 'p \\x81"a b"');
  await waitForColumn(page, 'hex', ['70', '81 22 61', '62']);
  assert.equal(await textOf(page, '#line-bytes'), '8 bytes: 70 20 81 22 61 20 62 22');
  await page.select('#code-page', '1252');
  await waitForColumn(page, 'hex', ['70', '81 61 20 62']);
  // A typed character is its bytes in the code page: under 932 this one ends in 0x5C, which escapes
  // nothing, being part of the character.
  await page.select('#code-page', '932');
  await typeInto(page, '#line', 'p \u8868"a b"');
  await waitForColumn(page, 'hex', ['70', '95 5C 61 20 62']);
  await waitForColumn(page, 'text', ['p', '\u8868a b']);
}));

test('the empty line cuts the program path the page sets', () => withPage(async (page) => {
  await typeInto(page, '#line', '');
  await waitForColumn(page, 'text', ['C:\\Program', 'Files\\Orvanel\\argcon.exe']);
  assert.equal(await textOf(page, '#line-bytes'), '0 bytes: ');
}));

test("the line field's limits: a 0 byte, a character the code page lacks and a line over 32767 bytes are named beside it", () => withPage(async (page) => {
  const cases = [
    ['p \\x00a', /\\x00 would end the line/],
    ['p \u00e9\u8868', /表 has no bytes in code page 1252/],
    [`p ${'a'.repeat(32766)}`, /the line is 32768 bytes: a Windows command line holds at most 32767/],
  ];
  for (const [line, problem] of cases) {
    await setField(page, '#line', line);
    assert.match(await textOf(page, '#problems'), problem);
    assert.equal(await textOf(page, '#argcon-status'), '—', `${problem}: argcon is not run`);
    assert.equal(await page.$$eval('#arguments tr', (rows) => rows.length), 0);
  }
  await setField(page, '#line', `p ${'a'.repeat(32765)}`);
  assert.equal(await textOf(page, '#problems'), '', 'a line of 32767 bytes runs');
  assert.equal(await textOf(page, '#argument-count'), '1 argument and element 0');
}));

// Presses key (with held down) in the key area and waits until the page shows it.
async function pressInKeyArea(page, keyName, held) {
  await page.focus('#key-area');
  await page.evaluate(() => {
    document.getElementById('key-name').textContent = '';
    self.answeredBefore = Number(document.documentElement.dataset.answered);
  });
  if (held) await page.keyboard.down(held);
  await page.keyboard.press(keyName);
  if (held) await page.keyboard.up(held);
  await page.waitForFunction(() => Number(document.documentElement.dataset.answered) > self.answeredBefore, { timeout: 30000 });
}

test('a key pressed in the key area shows its record, the one exit status and the pending byte', () => withPage(async (page) => {
  await setField(page, '#line', 'p a');
  // typed: what the person typed, as the page names it beside the physical key.
  const keys = [
    { key: 'KeyA', typed: '“a”', char: '97', scan: '0x1E', status: '97 (0x61)', pending: 'none' },
    { key: 'KeyA', held: 'Shift', typed: '“A”', char: '65', scan: '0x1E', status: '65 (0x41)', pending: 'none', flag: 'SHIFT_PRESSED' },
    { key: 'Space', typed: 'Space', char: '32', scan: '0x39', status: '32 (0x20)', pending: 'none' },
    { key: 'Enter', typed: 'Enter', char: '13', scan: '0x1C', status: '13 (0xD)', pending: 'none' },
    { key: 'F1', typed: 'F1', char: '0', scan: '0x3B', status: '0 (0x0)', pending: '59' },
    { key: 'ArrowLeft', typed: 'ArrowLeft', char: '0', scan: '0x4B', status: '224 (0xE0)', pending: '75', enhanced: true },
    { key: 'F11', typed: 'F11', char: '0', scan: '0x57', status: '224 (0xE0)', pending: '133' },
    { key: 'KeyC', held: 'Control', typed: 'Ctrl+C', char: '3', scan: '0x2E', status: '3 (0x3)', pending: 'none', flag: 'LEFT_CTRL_PRESSED' },
    { key: 'F1', held: 'Shift', typed: 'Shift+F1', char: '0', scan: '0x3B', status: '0 (0x0)', pending: '84', flag: 'SHIFT_PRESSED' },
    { key: 'ArrowUp', held: 'Control', typed: 'Ctrl+ArrowUp', char: '0', scan: '0x48', status: '224 (0xE0)', pending: '141', enhanced: true, flag: 'LEFT_CTRL_PRESSED' },
  ];
  for (const expected of keys) {
    await pressInKeyArea(page, expected.key, expected.held);
    assert.equal(await textOf(page, '#key-name'), expected.typed === expected.key ? expected.key : `${expected.typed} (${expected.key})`);
    assert.equal(await textOf(page, '#key-char'), expected.char, expected.key);
    assert.equal(await textOf(page, '#key-scan'), expected.scan, expected.key);
    assert.equal(await textOf(page, '#argcon-status'), expected.status, expected.key);
    assert.equal(await textOf(page, '#argcon-status-note'), `(the code of ${expected.typed})`);
    assert.equal(await textOf(page, '#key-pending'), expected.pending, expected.key);
    const flags = await textOf(page, '#key-flags');
    assert.equal(flags.includes('ENHANCED_KEY'), expected.enhanced === true, `${expected.key}: ${flags}`);
    if (expected.flag) assert.ok(flags.includes(expected.flag), `${expected.key}: ${flags}`);
  }
  // The status is shown once on the page, and nowhere a second time.
  const statuses = await page.evaluate(() => [...document.querySelectorAll('body *')].filter((node) =>
    node.children.length === 0 && /\(0x[0-9A-F]+\)/.test(node.textContent)).map((node) => node.id));
  assert.deepEqual(statuses, ['argcon-status', 'argbox-status']);
}));

test('a modifier alone is passed over: argcon still waits, and says so; a change of the line forgets the key', () => withPage(async (page) => {
  await pressInKeyArea(page, 'ShiftLeft');
  assert.equal(await textOf(page, '#key-name'), 'Shift (ShiftLeft)');
  assert.equal(await textOf(page, '#argcon-status'), 'none yet');
  assert.equal(await textOf(page, '#argcon-status-note'), '(argcon passed over Shift and still waits for a key)');
  assert.equal(await textOf(page, '#key-pending'), 'none');
  await pressInKeyArea(page, 'F1');
  assert.equal(await textOf(page, '#argcon-status'), '0 (0x0)');
  await setField(page, '#line', 'p b');
  assert.equal(await textOf(page, '#argcon-status'), 'none yet');
  assert.equal(await textOf(page, '#argcon-status-note'), '(argcon waits for a key: press one in the key area)');
  assert.equal(await textOf(page, '#key-name'), '—');
}));

test('a long argbox line runs off the main thread with a visible working state', () => withPage(async (page) => {
  const started = await page.evaluate(() => {
    const field = document.getElementById('line');
    field.value = `p ${'a '.repeat(16382)}`;
    field.dispatchEvent(new Event('input'));
    return !document.getElementById('argbox-working').hidden;
  });
  assert.ok(started, 'the working state shows as the long line starts');
  await page.waitForFunction(() => document.getElementById('argbox-working').hidden &&
    document.getElementById('parameter-count').textContent === '16382 parameters', { timeout: 300000 });
  assert.equal((await textOf(page, '#box-text')).length, 2 * 16382);
}));

// Clicks a button the way a user does: scrolled into view first, and clicked once the rows that came
// into view with it are laid out (rows out of sight have only an estimated height until then).
async function clickButton(page, selector) {
  await page.$eval(selector, (button) => button.scrollIntoView({ block: 'center' }));
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  await page.click(selector);
}

test('a long list shows its first rows and the rest on demand; standard output its first lines', () => withPage(async (page) => {
  const words = Array.from({ length: 50 }, (_, index) => `w${index + 1}`);
  await typeInto(page, '#line', `p ${words.join(' ')}`);
  await waitForColumn(page, 'text', ['p', ...words.slice(0, 19)]);
  assert.match(await textOf(page, '#arguments tr:last-child'), /^… 31 more /);
  const fullOutput = `ORVANEL by Kestrum<CR><LF>\n-----<CR><LF>\n${words.map((word) => `${word} <CR><LF>\n`).join('')}` +
    '-----<CR><LF>\nPress any key to exit.';
  const firstLines = fullOutput.split('\n').slice(0, 40).join('\n');
  const stdout = await textOf(page, '#stdout');
  assert.ok(stdout.startsWith(`${firstLines}\n`), stdout);
  assert.match(stdout.slice(firstLines.length), /^\n\n… \d+ more bytes$/);
  assert.equal(await page.$eval('#stdout-more', (button) => button.hidden), false);

  await clickButton(page, '#arguments button.more');
  await waitForColumn(page, 'text', ['p', ...words]);
  assert.equal(await page.$('#arguments button.more'), null, 'nothing is left to show');
  await clickButton(page, '#stdout-more');
  await page.waitForFunction((wanted) => document.getElementById('stdout').textContent === wanted, { timeout: 30000 }, fullOutput);
  assert.equal(await page.$eval('#stdout-more', (button) => button.hidden), true);
  assert.equal(await focusedName(page), 'stdout', 'with its button gone the focus is on the output it showed');
  // A change in the middle of the line shows in the rows kept from the line before.
  words[29] = 'changed';
  await setField(page, '#line', `p ${words.join(' ')}`);
  await waitForColumn(page, 'text', ['p', ...words]);
}));

// The focused element by its id or its name, as Tab reaches it.
const focusedName = (page) => page.evaluate(() => document.activeElement.id || document.activeElement.getAttribute('aria-label') ||
  document.activeElement.tagName);

test('each "show more" says how many rows are listed, and the focus stays in the list when the last one goes', () => withPage(async (page) => {
  const words = Array.from({ length: 250 }, (_, index) => `w${index + 1}`);
  await setField(page, '#line', `p ${words.join(' ')}`);
  const steps = [
    { count: '250 arguments and element 0: the first 20 elements listed', rows: 20, focus: 'BUTTON' },
    { count: '250 arguments and element 0: the first 220 elements listed', rows: 220, focus: 'BUTTON' },
    { count: '250 arguments and element 0', rows: 251, focus: 'ArgumentList' },
  ];
  for (const [index, step] of steps.entries()) {
    if (index > 0) await clickButton(page, '#arguments button.more');
    await page.waitForFunction((rows) => document.querySelectorAll('#arguments td.text').length === rows, { timeout: 30000 }, step.rows);
    assert.equal(await textOf(page, '#argument-count'), step.count);
    if (index > 0) assert.equal(await focusedName(page), step.focus, step.count);
  }
  // The parameters' list, whose rows are items of the list itself.
  await clickButton(page, '#parameters button.more');
  await clickButton(page, '#parameters button.more');
  await page.waitForFunction(() => document.querySelectorAll('#parameters li').length === 250, { timeout: 30000 });
  assert.equal(await focusedName(page), 'parameters');
}));

test("a long line's dumps say where they are cut; the table's headers stay in sight while it scrolls", () => withPage(async (page) => {
  const words = Array.from({ length: 700 }, (_, index) => `w${index}`);
  const line = `p ${words.join(' ')}`;
  await page.select('#output', 'pipe');
  await setField(page, '#line', line);
  const escaped = await textOf(page, '#line-escaped');
  assert.ok(escaped.startsWith(line.slice(0, 2048)), 'the first 2048 bytes as they are');
  assert.equal(escaped.slice(2048), ` … (cut here: ${line.length - 2048} more bytes)`);
  assert.match(await textOf(page, '#line-bytes'), new RegExp(` … \\(${line.length - 512} more bytes, ${line.length} in all\\)$`));
  // A write through the pipe's buffer: its first 64 bytes, and how many more.
  const write = await textOf(page, '#writes li');
  const [, size, more, all] = write.match(/^WriteFile #1: (\d+) bytes: 4F 52 56 41 4E 45 4C(?: [0-9A-F]{2}){57} … \((\d+) more bytes, (\d+) in all\)$/) ?? [];
  assert.ok(size, write);
  assert.deepEqual([Number(more), Number(all)], [size - 64, Number(size)], write);

  const offset = await page.evaluate(() => {
    const area = document.querySelector('#argcon .scroll');
    area.scrollTop = 300;
    return document.querySelector('#argcon thead th').getBoundingClientRect().top - area.getBoundingClientRect().top;
  });
  assert.ok(Math.abs(offset) < 2, `the header is at the top of its scrolled area (off by ${offset}px)`);
}));

for (const width of [320, 375, 820, 1280]) {
  test(`at ${width} px nothing is wider than the window or the key area, and the arguments field shows its 4 rows whole`, () => withPage(async (page) => {
    await pressInKeyArea(page, 'F1', 'Shift');
    await enterArguments(page, ['one', 'two', 'three', 'four']);
    const layout = await page.evaluate(() => {
      const window = document.documentElement.clientWidth;
      const field = document.getElementById('argument-list');
      const style = getComputedStyle(field);
      return {
        wide: [...document.querySelectorAll('body *')].filter((node) => node.getBoundingClientRect().right > window + 0.5)
          .map((node) => `${node.tagName}#${node.id} ${Math.round(node.getBoundingClientRect().right)}`),
        outOfKeyArea: [...document.querySelectorAll('#key-area *')]
          .filter((node) => node.getBoundingClientRect().right > document.getElementById('key-area').getBoundingClientRect().right)
          .map((node) => `${node.tagName}#${node.id} ${node.textContent}`),
        scrolls: document.documentElement.scrollWidth > window,
        rows: (field.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom)) / parseFloat(style.lineHeight),
        hidden: field.scrollHeight - field.clientHeight,
      };
    });
    assert.deepEqual(layout.wide, [], 'every element within the window');
    assert.deepEqual(layout.outOfKeyArea, [], 'the key area holds all it shows');
    assert.equal(layout.scrolls, false, 'no sideways scrolling');
    assert.ok(Math.abs(layout.rows - 4) < 0.05, `the field is ${layout.rows} rows high`);
    assert.equal(layout.hidden, 0, 'four arguments need no scrolling');
  }, { viewport: { width, height: 900 } }));
}

test('at 1280x900 the key area is in sight when the page opens', () => withPage(async (page) => {
  const bottom = await page.$eval('#key-area', (area) => area.getBoundingClientRect().bottom);
  assert.ok(bottom <= 900, `the key area ends at ${bottom}px`);
}, { viewport: { width: 1280, height: 900 } }));

test('opened from file:// the page says how to serve it', async () => {
  const page = await chromium.browser.newPage();
  try {
    await page.goto(pathToFileURL(path.join(siteDir, 'index.html')).href, { waitUntil: 'load' });
    const shown = await page.evaluate(() => ({
      note: getComputedStyle(document.getElementById('serve-note')).display,
      main: getComputedStyle(document.querySelector('main')).display,
      text: document.getElementById('serve-note').textContent,
    }));
    assert.equal(shown.note, 'block');
    assert.equal(shown.main, 'none');
    assert.match(shown.text, /python3 -m http\.server/);
  } finally {
    await page.close();
  }
});

test('served over HTTP the note on serving is not shown', () => withPage(async (page) => {
  assert.equal(await page.$eval('#serve-note', (note) => getComputedStyle(note).display), 'none');
}));

// ---- Links

// The page's link once it has caught up with what the page shows: the page sets its address after
// the frame that answers a change, and this waits for the same frame and the task queued after it.
const linkOf = (page) => page.evaluate(() => new Promise((resolve) =>
  requestAnimationFrame(() => setTimeout(() => setTimeout(() => resolve(location.href))))));

// What the page shows, to compare two pages.
const pageView = (page) => page.evaluate(() => {
  const value = (id) => document.getElementById(id).value;
  const text = (selector) => [...document.querySelectorAll(selector)].filter((node) => node.checkVisibility()).map((node) => node.textContent);
  return {
    mode: document.querySelector('input[name=mode]:checked').value,
    fields: ['line', 'argument-list', 'code-page', 'output', 'module-name'].map(value),
    shown: text('#arguments td, #stdout, #box-text, #parameters li, #console-line, #dialog-line, #console-check, #dialog-check, #line-bytes'),
  };
});

test('a link opened in a new page shows the same state, and typing does not fill the history', () => withPage(async (page) => {
  const historyBefore = await page.evaluate(() => history.length);
  await page.select('#code-page', '932');
  await page.select('#output', 'pipe');
  await typeInto(page, '#module-name', 'D:\\my tools\\x.exe');
  await typeInto(page, '#line', 'p \u8868"a b" \\x01\\x81\\t%&=#');
  await page.waitForFunction(() => document.getElementById('line-bytes').textContent.startsWith('17 bytes'), { timeout: 30000 });
  assert.equal(await page.evaluate(() => history.length), historyBefore, 'each keystroke replaces the entry');
  const link = await linkOf(page);
  assert.match(link, /#mode=line&cp=932&out=pipe&path=D:%5Cmy%20tools%5Cx\.exe&line=p%20%95%5C%22a%20b%22%20%01%81%09%25%26%3D%23$/);
  const view = await pageView(page);
  const { page: opened, errors } = await openPage(chromium.browser, link);
  try {
    assert.deepEqual(await pageView(opened), view);
    assert.equal(await textOf(opened, '#fragment-note'), '');
    assert.deepEqual(errors, []);
  } finally {
    await opened.close();
  }
}));

// Links of the arguments mode: the field the page fills from each, and the arguments argcon is given.
const argumentLinks = [
  ['#mode=arguments&arg=', '\n', ['']],
  ['#mode=arguments', '', []],
  ['#mode=arguments&arg=a&arg=', 'a\n\n', ['a', '']],
  ['#mode=arguments&arg=&arg=', '\n\n', ['', '']],
  ['#mode=arguments&arg=&arg=b', '\nb', ['', 'b']],
];

test('a link with one empty argument, or ending in one, opens with it in the field, and the page links it again', async () => {
  for (const [fragment, field, args] of argumentLinks) {
    await withPage(async (page) => {
      assert.equal(await page.$eval('#argument-list', (list) => list.value), field, fragment);
      assert.equal(await textOf(page, '#fragment-note'), '', fragment);
      await page.waitForFunction((count) => document.querySelectorAll('#arguments td.text').length === count, { timeout: 30000 }, args.length + 1);
      assert.deepEqual(await page.$$eval('#arguments td.text', (cells) => cells.slice(1).map((cell) => cell.textContent)), args, fragment);
      assert.match(await linkOf(page), new RegExp(`${args.map((argument) => `&arg=${argument}`).join('').replace(/\?/g, '\\?')}$`), fragment);
    }, { fragment: `${fragment}&path=p` });
  }
  // Typed, the same list: a single line break in the field.
  await withPage(async (page) => {
    await enterArguments(page, []);
    await setField(page, '#argument-list', '\n');
    assert.match(await linkOf(page), /&path=[^&]*&arg=$/);
    assert.equal(await textOf(page, '#console-check'), '✓ argcon run on this line gives back the program path and the one argument exactly');
  });
});

test('the note on a broken link names its first parts left out and counts the rest', () => withPage(async (page) => {
  const note = await textOf(page, '#fragment-note');
  assert.ok(note.length < 1000, `a note of ${note.length} characters`);
  assert.match(note, /^The link held what the page cannot use, so this was left out: “x=0” \(not a part of the page's state\); .*“x=9” .*; and 99990 more\.$/);
}, { fragment: `#${Array.from({ length: 100000 }, (_, index) => `x=${index}`).join('&')}` }));

test('a link with parts the page cannot use opens the default page for them and says what it left out', async () => {
  const defaults = await withDefaultView();
  const cases = [
    ['#garbage', ['“garbage” (not a part of the page\'s state)'], {}],
    ['#mode=bogus&cp=1234&out=pipe&line=%ZZ&path=a%00b&foo=1&out=file',
      ['“mode=bogus” (the mode is line or arguments)', '“cp=1234” (not a code page the programs know)', '“line=%ZZ” (not bytes written as %XX)',
        '“path=a%00b” (the program path holds a 0 byte at index 1', '“foo=1” (not a part of the page\'s state)', '“out=file” (out given twice)'],
      { output: 'pipe' }],
    [`#line=${'a'.repeat(32768)}`, ['(the line is 32768 bytes: a Windows command line holds at most 32767)'], {}],
    ['#byte=x&hex=1&byte=console:', ['“byte=x” (a byte is its index, after console: or dialog: in the arguments mode)', '“hex=1” (hex is on or left out)',
      '“byte=console:” (byte given twice)'], {}],
  ];
  for (const [fragment, ignored, set] of cases) {
    await withPage(async (page) => {
      const note = await textOf(page, '#fragment-note');
      for (const part of ignored) assert.ok(note.includes(part), `${fragment}: ${note} names ${part}`);
      const view = await pageView(page);
      const expected = structuredClone(defaults);
      if (set.output) expected.fields[3] = set.output;
      if (set.output) assert.deepEqual(view.fields, expected.fields, fragment);
      else assert.deepEqual(view, expected, fragment);
    }, { fragment });
  }
});

// What the page shows when it opens with no fragment.
async function withDefaultView() {
  let view;
  await withPage(async (page) => { view = await pageView(page); });
  return view;
}

test('a change of mode is an entry of its own in the history: Back returns to the mode and the line before', () => withPage(async (page) => {
  await setField(page, '#line', 'p "back"');
  const before = await page.evaluate(() => history.length);
  await linkOf(page);
  await page.click('#mode-arguments');
  await page.waitForFunction(() => !document.getElementById('arguments-input').hidden, { timeout: 30000 });
  assert.match(await linkOf(page), /#mode=arguments&/);
  assert.equal(await page.evaluate(() => history.length), before + 1);
  await setField(page, '#argument-list', 'x\ny');
  assert.equal(await page.evaluate(() => history.length), before + 1, 'typing in the new mode adds nothing');
  await page.goBack();
  await waitForColumn(page, 'text', ['p', 'back']);
  assert.equal(await page.$eval('#mode-line', (radio) => radio.checked), true);
  assert.match(await linkOf(page), /#mode=line&.*&line=p%20%22back%22$/);
}));

test('a fragment pasted into the open page takes effect', () => withPage(async (page) => {
  await page.evaluate(() => { location.hash = '#mode=line&cp=1252&out=console&path=p&line=x%20y'; });
  await waitForColumn(page, 'text', ['x', 'y']);
  assert.equal(await page.$eval('#line', (field) => field.value), 'x y');
}));

test('the Copy link button puts the link of the state on the clipboard', () => withPage(async (page) => {
  await chromium.browser.defaultBrowserContext().overridePermissions(site.url, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  await setField(page, '#line', 'p "copied"');
  await page.focus('#copy-link');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.getElementById('link-note').textContent === 'Link copied.', { timeout: 30000 });
  const copied = await page.evaluate(() => navigator.clipboard.readText());
  assert.equal(copied, await linkOf(page));
  assert.match(copied, /line=p%20%22copied%22$/);
}));

// ---- The explained line

// The explained view in host as it is drawn: each byte laid out, with the text of its first line, its
// hex when shown, and each rule set's mark followed by the element number it carries (on an
// element's first byte).
const explainedCells = (page, host) => page.$$eval(`#${host} .explained-byte`, (cells) => cells.map((cell) => ({
  index: Number(cell.dataset.index),
  glyph: cell.querySelector('.glyph').textContent,
  hex: cell.querySelector('.hex')?.textContent ?? null,
  marks: [...cell.querySelectorAll('.mark')].map((mark) => mark.textContent),
})).sort((a, b) => a.index - b.index));

// The sentences shown under a view, one a line.
const sentenceOf = (page, host) => page.$eval(`#${host} .explained-sentence`, (area) => [...area.querySelectorAll('p')].map((line) => line.textContent));

// Lines in a code page (as the line field takes them), with what each byte shows: its text, and its
// marks under argcon's rules and under argbox's, the element's number on its first byte.
const explainedLines = [
  { name: 'quotes and an escaped quote', codePage: '1252', line: 'p "a b" c\\"d', glyphs: 'p␠"a␠b"␠c\\"d',
    argcon: ['N0', '_', '(1', 'a', 's', 'a', ')', '_', 'a2', 'x', 'e', 'a'],
    argbox: ['N0', '_', '(1', 'a', 's', 'a', ')', '_', 'a2', 'a', '(', 'a'] },
  { name: 'a control byte: no separator for argcon, one for argbox', codePage: '1252', line: 'p a\\x01b', glyphs: 'p␠a␁b',
    argcon: ['N0', '_', 'a1', 'a', 'a'], argbox: ['N0', '_', 'a1', '_', 'a2'] },
  { name: 'a two-byte character whose second byte is 0x5C', codePage: '932', line: 'p \u8868"a b"', glyphs: 'p␠表·"a␠b"',
    argcon: ['N0', '_', 'L1', 'T', '(', 'a', 's', 'a', ')'], argbox: ['N0', '_', 'L1', 'T', '(', 'a', 's', 'a', ')'] },
  { name: 'a lone lead byte at the end', codePage: '932', line: 'p a\\x81', glyphs: 'p␠a81',
    argcon: ['N0', '_', 'a1', 'l'], argbox: ['N0', '_', 'a1', 'l'] },
  { name: 'UTF-8: a character of two bytes, no lead bytes', codePage: '65001', line: 'p é"x', glyphs: 'p␠é·"x',
    argcon: ['N0', '_', 'a1', 'a', '(', 'a'], argbox: ['N0', '_', 'a1', 'a', '(', 'a'] },
];

test('the explained line shows each byte with its marks under both rule sets, in 1252, 932 and 65001', () => withPage(async (page) => {
  for (const { name, codePage, line, glyphs, argcon, argbox } of explainedLines) {
    await page.select('#code-page', codePage);
    await setField(page, '#line', line);
    const cells = await explainedCells(page, 'line-explained');
    assert.deepEqual(cells.map((cell) => cell.glyph).join(''), glyphs, name);
    assert.deepEqual(cells.map((cell) => cell.marks[0]), argcon, `${name}: argcon`);
    assert.deepEqual(cells.map((cell) => cell.marks[1]), argbox, `${name}: argbox`);
    assert.ok(cells.every((cell) => cell.hex === null), `${name}: no hex unless asked for`);
  }
  // Hex on request, for every byte, beside the text.
  await page.click('#explain-hex');
  await page.waitForFunction(() => document.querySelector('#line-explained .explained-byte .hex'), { timeout: 30000 });
  assert.deepEqual((await explainedCells(page, 'line-explained')).map((cell) => cell.hex), ['70', '20', 'C3', 'A9', '22', '78']);
}));

test('every role the walks give has a mark of its own, and the list of marks names them all', () => withPage(async (page) => {
  const seen = await page.evaluate(async () => {
    const lines = [['p "a b" c\\"d a\\\\"b" e\\f "x""y" "z', 1252], ['"C:\\p q" a\x01b ""x " ', 1252], ['p \x95\x5C "a\x81" \x81', 932],
      ['p a """', 1252]];
    const roles = { argcon: new Set(), argbox: new Set() };
    for (const [line, codePage] of lines) {
      const explanation = await orvanel.explain(Uint8Array.from(line, (character) => character.charCodeAt(0)), { codePage });
      explanation.console.bytes.forEach((record) => roles.argcon.add(record.role));
      explanation.dialog.bytes.forEach((record) => roles.argbox.add(record.role));
    }
    const { roleMarks } = await import('./explain-view.js');
    // The roles as the explaining module names them.
    const { compiledProgram, moduleNumbers } = await import('./modules.js');
    const { module, pages } = await compiledProgram('explain');
    const { numbers } = await moduleNumbers('explain');
    const moduleMemory = new WebAssembly.Memory({ initial: pages });
    const { exports } = await WebAssembly.instantiate(module, { env: { memory: moduleMemory } });
    const memory = new Uint8Array(moduleMemory.buffer);
    const moduleRoles = Array.from({ length: numbers['roles.count'] }, (_, role) => {
      const at = exports.role_name(role);
      return String.fromCharCode(...memory.subarray(at, memory.indexOf(0, at)));
    });
    return { argcon: [...roles.argcon].sort(), argbox: [...roles.argbox].sort(), names: Object.keys(roleMarks).sort(),
      moduleRoles: moduleRoles.sort(), marks: Object.values(roleMarks).map(([mark]) => mark),
      listed: document.querySelectorAll('#line-explained .marks dt').length };
  });
  assert.deepEqual(seen.names, seen.moduleRoles, 'a mark for each role the module names, and for no other');
  assert.deepEqual([...new Set([...seen.argcon, ...seen.argbox])].sort(), seen.names, 'the lines give every role');
  assert.equal(new Set(seen.marks).size, seen.marks.length, 'no two roles share a mark');
  assert.equal(seen.listed, seen.names.length);
}));

test('keyboard focus on a byte shows its sentences and highlights its elements in the lists; pointing does too', () => withPage(async (page) => {
  await setField(page, '#line', 'p "a b" c\\"d');
  await page.focus('#line-explained .marks summary');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.index), '0', 'Tab reaches the first byte');
  for (let step = 0; step < 3; step++) await page.keyboard.press('ArrowRight');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.index), '3');
  const explanation = await page.evaluate(async () => {
    const { console: argcon, dialog: argbox } = await orvanel.explain('p "a b" c\\"d');
    return { argcon: argcon.bytes.map((record) => record.sentence), argbox: argbox.bytes.map((record) => record.sentence) };
  });
  assert.deepEqual(await sentenceOf(page, 'line-explained'), ['Byte 3 (0x61)',
    `argcon: element 1 (argument 1), copied: ${explanation.argcon[3]}`, `argbox: parameter 1, copied: ${explanation.argbox[3]}`]);
  const highlighted = () => page.evaluate(() => ({
    arguments: [...document.querySelectorAll('#arguments tr')].map((row, index) => (row.classList.contains('in-shown') ? index : -1)).filter((index) => index >= 0),
    parameters: [...document.querySelectorAll('#parameters li')].map((item, index) => (item.classList.contains('in-shown') ? index : -1)).filter((index) => index >= 0),
  }));
  assert.deepEqual(await highlighted(), { arguments: [1], parameters: [0] });
  // The backslash: argcon drops it, argbox copies it, each in its element 2.
  await page.keyboard.press('End');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('ArrowLeft');
  const [about, argconLine, argboxLine] = await sentenceOf(page, 'line-explained');
  assert.equal(about, 'Byte 9 (0x5C, a backslash)');
  assert.equal(argconLine, `argcon: element 2 (argument 2), not copied: ${explanation.argcon[9]}`);
  assert.equal(argboxLine, `argbox: parameter 2, copied: ${explanation.argbox[9]}`);
  assert.deepEqual(await highlighted(), { arguments: [2], parameters: [1] });
  // Home goes to the row's first byte: the program name, which only argcon's list shows.
  await page.keyboard.press('Home');
  assert.deepEqual(await highlighted(), { arguments: [0], parameters: [] });
  // Pointing at a byte shows it for as long as the pointer stays; then the selected byte again.
  await page.hover('#line-explained .explained-byte[data-index="4"]');
  assert.equal((await sentenceOf(page, 'line-explained'))[0], 'Byte 4 (0x20, a space)');
  assert.deepEqual(await highlighted(), { arguments: [1], parameters: [0] });
  await page.hover('#copy-link');
  assert.equal((await sentenceOf(page, 'line-explained'))[0], 'Byte 0 (0x70)');
  assert.deepEqual(await highlighted(), { arguments: [0], parameters: [] });
  // The bytes are one stop of Tab: the next one leaves them.
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.closest('#line-explained') !== null), false);
}));

test('where the two rule sets part, a sentence says where and how', () => withPage(async (page) => {
  const cases = [
    ['p a\\"b c', /^argcon: 2 arguments, argbox: 1 parameter; they part at byte 3 \(0x5C, a backslash\): argcon: .*dropped.*; argbox: an ordinary byte: copied as it is$/],
    ['p a\\x01b', /^argcon: 1 argument, argbox: 2 parameters; they part at byte 3 \(0x01, a control byte\): argcon: an ordinary byte.*; argbox: a separator between parameters.*$/],
    ['p "" x', /^argcon: 2 arguments, argbox: 1 parameter; they part at byte 2 \(0x22, a double quote\): argcon: a quote that opens .*; argbox: one of a pair of quotes .*$/],
    ['p "a\\tb" c', /^argcon: 2 arguments, argbox: 2 parameters: the two rule sets cut this line alike, byte for byte\.$/],
    ['', /^argcon: 1 argument, argbox: 0 parameters\. The line is empty, so argcon cuts its own path instead \(35 bytes, shown here\); argbox has nothing to cut\.$/],
  ];
  for (const [line, sentence] of cases) {
    await setField(page, '#line', line);
    assert.match(await textOf(page, '#parting'), sentence, line);
  }
  // A path longer than argcon's buffer: the sentence says how much of it argcon cuts (the bytes the view
  // walks), and the list shows what argcon cut of them.
  const longPath = `C:\\${'d'.repeat(250)}\\a b\\${'x'.repeat(55)} z`;
  await setField(page, '#module-name', longPath);
  assert.equal(await textOf(page, '#parting'), 'argcon: 1 argument, argbox: 0 parameters. The line is empty, so argcon cuts its own path instead '
    + '(its first 259 of 315 bytes, all that argcon keeps of a path, shown here); argbox has nothing to cut.');
  await waitForColumn(page, 'text', [longPath.slice(0, 255), 'b\\x']);
  await setField(page, '#module-name', 'C:\\Program Files\\Orvanel\\argcon.exe');
  // The empty line: the view shows the path argcon cuts, under argcon's rules alone.
  const cells = await explainedCells(page, 'line-explained');
  assert.equal(cells.map((cell) => cell.glyph).join(''), 'C:\\Program␠Files\\Orvanel\\argcon.exe');
  assert.ok(cells.every((cell) => cell.marks.length === 1));
  assert.deepEqual(cells.slice(9, 12).map((cell) => cell.marks[0]), ['N', '_', 'a1']);
}));

test('the arguments mode explains the lines it wrote: what it added and why', () => withPage(async (page) => {
  await enterArguments(page, ['a b', 'c"d'], 'p');
  assert.equal(await textOf(page, '#console-line'), 'p "a b" c\\"d');
  assert.equal(await textOf(page, '#console-additions'),
    'argcon: the quoting added a quote that opens a stretch: 1; a quote that closes a stretch: 1; a backslash before a quote that the halving drops (argcon): 1. Point at one to see why it is there.');
  assert.deepEqual((await explainedCells(page, 'console-explained')).map((cell) => cell.marks), [['N0'], ['_'], ['(1'], ['a'], ['s'], ['a'], [')'], ['_'], ['a2'], ['x'], ['e'], ['a']]);
  assert.equal(await page.$eval('#dialog-explained', (view) => view.hidden), true, 'no dialog line, nothing to explain');
  await enterArguments(page, ['a b', 'c']);
  assert.equal(await textOf(page, '#dialog-additions'),
    'argbox: the quoting added a quote that opens a stretch: 1; a quote that closes a stretch: 1. Point at one to see why it is there.');
  await page.click('#dialog-explained .explained-byte[data-index="2"]');
  assert.match((await sentenceOf(page, 'dialog-explained'))[1], /^argbox: parameter 1, not copied: a quote that opens a quoted stretch/);
  assert.deepEqual(await page.$$eval('#parameters li', (items) => items.map((item) => item.classList.contains('in-shown'))), [true, false]);
  await enterArguments(page, ['a', 'b']);
  assert.equal(await textOf(page, '#console-additions'), 'argcon: the arguments stand on this line as they are; nothing was added to them.');
}));

test('the selected byte and the hex are part of the link, which opens them again', () => withPage(async (page) => {
  await page.select('#code-page', '932');
  await setField(page, '#line', 'p \u8868"a b" c');
  await page.click('#explain-hex');
  await page.click('#line-explained .explained-byte[data-index="3"]');
  const link = await linkOf(page);
  assert.match(link, /#mode=line&cp=932&out=console&path=[^&]*&hex=on&byte=3&line=p%20%95%5C%22a%20b%22%20c$/);
  const shown = async (opened) => ({
    selected: await opened.$$eval('#line-explained .explained-byte.selected', (cells) => cells.map((cell) => cell.dataset.index)),
    sentence: await sentenceOf(opened, 'line-explained'),
    cells: await explainedCells(opened, 'line-explained'),
    view: await pageView(opened),
  });
  const before = await shown(page);
  assert.deepEqual(before.selected, ['3']);
  await assertAccessible(page, 'a byte selected, each byte\'s hex shown');
  assert.match(before.sentence[1], /^argcon: element 1 \(argument 1\), copied: the second byte of a two-byte character/);
  await withPage(async (opened) => assert.deepEqual(await shown(opened), before), { fragment: new URL(link).hash });
  // In the arguments mode the link names the line the byte belongs to.
  await enterArguments(page, ['a b']);
  await page.click('#dialog-explained .explained-byte[data-index="2"]');
  const argumentsLink = await linkOf(page);
  assert.match(argumentsLink, /&byte=dialog:2&arg=a%20b$/);
  await withPage(async (opened) => {
    const selected = await opened.$$eval('.explained-byte.selected', (cells) => cells.map((cell) => [cell.closest('.explained').id, cell.dataset.index]));
    assert.deepEqual(selected, [['dialog-explained', '2']]);
  }, { fragment: new URL(argumentsLink).hash });
}));

test('a selected byte the line does not have is named as left out', () => withPage(async (page) => {
  assert.equal(await textOf(page, '#fragment-note'), 'The link held what the page cannot use, so this was left out: the selected byte 9 (the line has 3 bytes).');
  assert.deepEqual(await page.$$eval('.explained-byte.selected', (cells) => cells.length), 0);
}, { fragment: '#mode=line&byte=9&line=p%20a' }));

test('a 32767-byte line: only the rows in sight are laid out, and the keys reach every byte', () => withPage(async (page) => {
  const line = `p ${'"a b" c\\"d '.repeat(3000)}`.slice(0, 32767);
  await setField(page, '#line', line);
  const laidOut = () => page.$$eval('#line-explained .explained-byte', (cells) => cells.map((cell) => Number(cell.dataset.index)));
  const first = await laidOut();
  assert.ok(first.length > 0 && first.length <= 400, `${first.length} bytes laid out`);
  assert.equal(first[0], 0);
  await page.focus('#line-explained .explained-byte[tabindex="0"]');
  await page.keyboard.down('Control');
  await page.keyboard.press('End');
  await page.keyboard.up('Control');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.index), '32766');
  assert.equal((await sentenceOf(page, 'line-explained'))[0], `Byte 32766 (0x${line.charCodeAt(32766).toString(16).toUpperCase()}${line[32766] === ' ' ? ', a space' : ''})`);
  const last = await laidOut();
  assert.ok(last.includes(32766) && !last.includes(0) && last.length <= 400, `${last.length} bytes laid out, from ${Math.min(...last)}`);
  // Scrolled to the middle, the rows there are laid out.
  await page.$eval('#line-explained .explained-area', (area) => { area.scrollTop = area.scrollHeight / 2; });
  await page.waitForFunction(() => [...document.querySelectorAll('#line-explained .explained-byte')]
    .some((cell) => Math.abs(Number(cell.dataset.index) - 16383) < 400), { timeout: 30000 });
  assert.ok((await laidOut()).length <= 500);
}));

// ---- Accessibility

async function assertAccessible(page, state) {
  const results = await new AxePuppeteer(page).analyze();
  const violations = results.violations.map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target.join(' ')).join(', ')}`);
  assert.deepEqual(violations, [], `axe in ${state}`);
}

test('axe finds no violation at the start, with a long line, after a key and when opened from a link', () => withPage(async (page) => {
  await assertAccessible(page, 'the start');
  await setField(page, '#line', `p ${'"a b" c\\"d '.repeat(3000)}`.slice(0, 32767));
  await assertAccessible(page, 'a long line');
  await pressInKeyArea(page, 'F1');
  await assertAccessible(page, 'a key pressed');
  const { page: opened } = await openPage(chromium.browser, await linkOf(page));
  try {
    await assertAccessible(opened, 'a link opened');
  } finally {
    await opened.close();
  }
}));

test('everything is reached from the keyboard alone, each with a visible focus', () => withPage(async (page) => {
  const reached = [];
  for (let step = 0; step < 20; step++) {
    await page.keyboard.press('Tab');
    const focused = await page.evaluate(() => {
      const active = document.activeElement;
      const style = getComputedStyle(active);
      return { id: active.id || active.getAttribute('aria-label') || active.tagName, outline: style.outlineStyle, width: style.outlineWidth };
    });
    if (focused.id === 'BODY' || reached.some((seen) => seen.id === focused.id)) break;
    reached.push(focused);
  }
  const ids = reached.map((focused) => focused.id);
  for (const wanted of ['mode-line', 'line', 'code-page', 'output', 'module-name', 'copy-link', 'key-area', 'ArgumentList', 'stdout', 'writes', 'parameters']) {
    assert.ok(ids.includes(wanted), `${wanted} is reached by Tab: ${ids}`);
  }
  for (const focused of reached) assert.ok(focused.outline !== 'none' && focused.width !== '0px', `${focused.id} shows its focus`);
  // The mode is chosen with the arrow keys, as in any group of radio buttons.
  await page.focus('#mode-line');
  await page.keyboard.press('ArrowRight');
  await page.waitForFunction(() => !document.getElementById('arguments-input').hidden, { timeout: 30000 });
}));

// ---- The arguments mode: lines made from arguments, checked by the native programs

// What native argcon and argbox show for exactly these arguments.
const expectedConsoleOutput = (args) => [...bytes('ORVANEL by Kestrum\r\n-----\r\n'),
  ...(args.length === 0 ? bytes('No command line!\r\n') : args.flatMap((argument) => [...argument, 0x20, 0x0A]).flatMap((byte) => (byte === 0x0A ? [0x0D, 0x0A] : [byte]))),
  ...bytes('-----\r\nPress any key to exit.')];
const expectedBoxOutput = (args) => [...bytes('Orvanel.\n'),
  ...(args.length === 0 ? bytes('No parameters in command line!') : args.flatMap((argument) => [...argument, 0x20])), 0x0A];

// Each list under a code page, with the program path, and the index of the argument the dialog rules
// cannot express (when they cannot).
const argumentLists = [
  { name: 'spaces', args: ['a', 'b c', ' lead', 'trail '] },
  { name: 'tabs', args: ['tab\there', '\t'] },
  { name: 'empty arguments', args: ['', 'x', ''], dialogProblem: 0 },
  { name: 'no arguments', args: [] },
  { name: 'quotes', args: ['"', 'a"b', '""', 'a b"c'], dialogProblem: 0 },
  { name: 'backslash runs before quotes', args: ['a\\"b', 'a\\\\"b', '\\\\\\"', 'x y\\\\"'], dialogProblem: 0 },
  { name: 'backslash runs at the end', args: ['x\\', 'a b\\', 'a b\\\\', '\\\\server\\share', 'c:\\dir with space\\'] },
  { name: 'control and high bytes', args: ['a\x01b', '\x7F', 'caf\xE9', 'a\nb', 'c\rd'] },
  { name: 'a program path with a space', path: 'C:\\Program Files\\x.exe', args: ['a b', 'c'] },
  { name: 'a program path with a backslash at its end and a space', path: 'C:\\my dir\\', args: ['x'] },
  { name: 'a plain program path', path: 'prog', args: ['"a b"'], dialogProblem: 0 },
  { name: 'an empty program path', path: '', args: ['a'], dialogProblem: -1 },
  { name: 'a two-byte character ending in 0x5C before a quote', codePage: 932, args: ['\x95\x5C"a b"', 'x\x95\x5C"'], dialogProblem: 0 },
  { name: 'a two-byte character ending in 0x5C at the end of a quoted argument', codePage: 932, args: ['a \x95\x5C', '\x95\x5C', 'b\\ \x95\x5C\\'] },
  { name: 'a two-byte character whose second byte is a quote or a space', codePage: 932, args: ['\x81"', 'x\x81 y', '\x81\ty'] },
  { name: 'a program path with a two-byte character ending in 0x5C', codePage: 932, path: 'C:\\\x95\x5C dir\\p.exe', args: ['a'] },
  { name: 'a lone lead byte as the last argument', codePage: 932, args: ['a b', 'x\x81'] },
  { name: 'the same bytes under 1252 are single bytes', codePage: 1252, args: ['\x95\x5C"a b"', 'a \x95\x5C', 'x\x81'], dialogProblem: 0 },
];

// Each list through orvanel.quote, one after the other (every call makes two instances, and the
// browser holds only so many memories at once): its lines, or the message it was refused with.
function quoteLists(page, lists) {
  return page.evaluate(async (all) => {
    const results = [];
    for (const { args, path: programPath, codePage } of all) {
      try {
        const result = await orvanel.quote(args.map((argument) => Uint8Array.from(argument)), { codePage, moduleName: Uint8Array.from(programPath) });
        results.push({ console: Array.from(result.console), dialog: result.dialog && Array.from(result.dialog), dialogProblem: result.dialogProblem });
      } catch (error) {
        results.push({ refused: error.message });
      }
    }
    return results;
  }, lists);
}

test('the arguments mode: each list under 1252 and 932 comes back exactly through the native argcon and argbox', () => withPage(async (page) => {
  const lists = argumentLists.map((list) => ({ ...list, codePage: list.codePage ?? 1252, path: bytes(list.path ?? 'C:\\tools\\prog.exe'), args: list.args.map(bytes) }));
  const quoted = await quoteLists(page, lists);
  lists.forEach((list, index) => {
    const { console: consoleLine, dialog, dialogProblem, refused } = quoted[index];
    assert.equal(refused, undefined, list.name);
    const label = `${list.name} under ${list.codePage} (console line ${hex(consoleLine)})`;
    const native = runNative('argcon', consoleLine, list.codePage, false);
    assert.deepEqual(native.stdout, expectedConsoleOutput(list.args), `${label}: native argcon`);
    assert.deepEqual(consoleLine.slice(0, list.path.length + 2).filter((byte) => byte !== 0x22).slice(0, list.path.length), list.path, `${label}: the path first`);
    if (list.dialogProblem === undefined) {
      assert.equal(dialogProblem, null, label);
      const box = runNative('argbox', dialog, list.codePage, false);
      assert.deepEqual(box.stdout, expectedBoxOutput(list.args), `${list.name} under ${list.codePage} (dialog line ${hex(dialog)}): native argbox`);
    } else {
      assert.equal(dialog, null, label);
      assert.equal(dialogProblem.argument, list.dialogProblem, `${label}: ${dialogProblem.reason}`);
      assert.match(dialogProblem.reason, /^(it|the) .{10,}/, label);
    }
  });
}));

test('random argument lists under 1252 and 932 come back exactly through the native argcon and argbox', () => withPage(async (page) => {
  const seed = Number(process.env.SEED ?? Date.now() % 1000000);
  console.log(`random argument lists: seed ${seed} (SEED=${seed} makes them again)`);
  const random = generator(seed);
  const pick = (list) => list[Math.floor(random() * list.length)];
  const interesting = [0x20, 0x09, 0x22, 0x22, 0x5C, 0x5C, 0x5C, 0x61, 0x81, 0x95, 0xE0, 0x0A, 0x01, 0x7F, 0xA0];
  const lists = [];
  for (let index = 0; index < 120; index++) {
    const args = Array.from({ length: Math.floor(random() * 5) }, () =>
      Array.from({ length: Math.floor(random() * 7) }, () => (random() < 0.8 ? pick(interesting) : 1 + Math.floor(random() * 255))));
    const programPath = random() < 0.3 ? bytes('C:\my dir\p.exe') : bytes('p');
    lists.push({ args, path: programPath, codePage: index % 2 ? 932 : 1252 });
  }
  const quoted = await quoteLists(page, lists);
  let checked = 0;
  lists.forEach((list, index) => {
    const result = quoted[index];
    const label = `list ${index} under ${list.codePage}: ${JSON.stringify(list.args.map(hex))}`;
    if (result.refused) {
      // Only a lone lead byte before another argument cannot be written for argcon.
      assert.match(result.refused, /args\[\d+\] cannot be written .* it /, `${label}: ${result.refused}`);
      return;
    }
    assert.deepEqual(runNative('argcon', result.console, list.codePage, false).stdout, expectedConsoleOutput(list.args), `${label}: argcon on ${hex(result.console)}`);
    if (result.dialog) {
      assert.deepEqual(runNative('argbox', result.dialog, list.codePage, false).stdout, expectedBoxOutput(list.args), `${label}: argbox on ${hex(result.dialog)}`);
    } else {
      const argument = list.args[result.dialogProblem.argument];
      assert.ok(argument.length === 0 || argument.includes(0x22) || list.codePage === 932, `${label}: ${JSON.stringify(result.dialogProblem)}`);
    }
    checked++;
  });
  assert.ok(checked > 60, `${checked} lists checked`);
}));

test('quoting writes an argument the rules keep whole as it is, and quotes only where they need it', () => withPage(async (page) => {
  const lines = await page.evaluate(async () => {
    const line = async (args) => {
      const { console: consoleLine, dialog } = await orvanel.quote(args, { moduleName: 'p' });
      return [String.fromCharCode(...consoleLine), dialog && String.fromCharCode(...dialog)];
    };
    return [await line(['a', 'b\\c', 'd\\\\e']), await line(['a b']), await line(['a\\"b']), await line(['a b\\']), await line([])];
  });
  assert.deepEqual(lines, [
    ['p a b\\c d\\\\e', 'p a b\\c d\\\\e'],
    ['p "a b"', 'p "a b"'],
    ['p a\\\\\\"b', null],
    ['p "a b"\\', 'p "a b\\"'],
    ['p', 'p'],
  ]);
}));

// Program paths the dialog rules read whole as the program name once quotes are added where the
// path's own leave a stretch open or a separator outside one: the dialog line, and argbox run on it
// natively shows exactly the arguments.
const dialogPaths = [
  ['C:\\a"b.exe', ['x y', 'z'], 'C:\\a"b.exe" "x y" z'],
  ['C:\\"my"\\b.exe', ['x'], 'C:\\"my"\\b.exe x'],
  ['C:\\a"b', [], 'C:\\a"b"'],
];

test('the dialog line takes any program path that the dialog rules can read whole as the program name', () => withPage(async (page) => {
  const lines = await page.evaluate(async (cases) => {
    const all = [];
    for (const [programPath, args] of cases) all.push(Array.from((await orvanel.quote(args, { moduleName: programPath })).dialog ?? []));
    return all;
  }, dialogPaths);
  dialogPaths.forEach(([programPath, args, expected], index) => {
    assert.equal(String.fromCharCode(...lines[index]), expected, programPath);
    assert.deepEqual(runNative('argbox', lines[index], 1252, false).stdout, expectedBoxOutput(args.map(bytes)), `argbox on ${expected}`);
  });
}));

const badQuotes = [
  ['orvanel.quote("a")', TypeError, /^orvanel\.quote: args must be an array of arguments \(each a Uint8Array or a string\), not the string "a"$/],
  ['orvanel.quote([1])', TypeError, /^orvanel\.quote: args\[0\] must be a Uint8Array \(its bytes\) or a string/],
  ['orvanel.quote(["a", new Uint8Array([0x61, 0])])', RangeError, /args\[1\] holds a 0 byte at index 1/],
  ['orvanel.quote([new Uint8Array(32768).fill(0x61)])', RangeError, /args\[0\] is 32768 bytes: .* at most 32767/],
  ['orvanel.quote([new Uint8Array(20000).fill(0x61), new Uint8Array(20000).fill(0x61)])', RangeError,
    /^orvanel\.quote: args\[1\] makes the arguments 40002 bytes with a space before each: a Windows command line holds at most 32767$/],
  ["orvanel.quote(['\"'.repeat(20000)])", RangeError, /^orvanel\.quote: args\[0\] cannot be written on a command line by the console rules: the command line would be longer than 32767 bytes$/],
  ["orvanel.quote(['a'.repeat(40000)])", RangeError, /^orvanel\.quote: args\[0\] is 40000 characters, so at least as many bytes/],
  ["orvanel.quote([, 'a'])", TypeError, /^orvanel\.quote: args\[0\] must be a Uint8Array \(its bytes\) or a string \(written in the code page\), not undefined$/],
  ["(() => { Array.prototype[0] = 'x'; try { return orvanel.quote([, 'a']); } finally { delete Array.prototype[0]; } })()", TypeError, /args\[0\] must be a Uint8Array .*, not undefined$/],
  ["orvanel.quote(['a', undefined])", TypeError, /args\[1\] must be a Uint8Array .*, not undefined$/],
  ['orvanel.quote(new Uint8Array(2))', TypeError, /^orvanel\.quote: args must be an array of arguments .*, not a Uint8Array$/],
  ['(() => { const { proxy, revoke } = Proxy.revocable([], {}); revoke(); return orvanel.quote(proxy); })()', TypeError, /args must be an array .*, not a revoked Proxy$/],
  ["orvanel.quote(['p \\uD800'], { codePage: 65001 })", RangeError, /args\[0\] holds a lone surrogate \(U\+D800\)/],
  ["orvanel.quote(['a'], Object.create({ codePage: 932 }))", TypeError, /^orvanel\.quote: options\.codePage is inherited/],
  ['orvanel.quote([Uint8Array.of(0x81), "a"], { codePage: 932 })', RangeError, /args\[0\] cannot be written on a command line by the console rules: it /],
  ['orvanel.quote(["a"], { moduleName: "a \\"b" })', RangeError, /moduleName cannot be written on a command line by the console rules: it /],
  ['orvanel.quote(["a"], { output: "pipe" })', TypeError, /unknown option "output"; the options are codePage, moduleName$/],
  ['orvanel.quote(["a"], { codePage: 437 })', RangeError, /codePage must be one of .*, not 437/],
  ['orvanel.quote(["\\u8868"])', RangeError, /args\[0\] holds the character 表 .* code page 1252/],
];

test('orvanel.quote rejects bad input with a TypeError or RangeError that names the argument or option', () => withPage((page) => assertRejections(page, badQuotes)));

// Sets the arguments field and waits for the page's answer.
async function enterArguments(page, args, programPath) {
  if (!(await page.$eval('#mode-arguments', (radio) => radio.checked))) {
    await page.click('#mode-arguments');
    await page.waitForFunction(() => !document.getElementById('arguments-input').hidden, { timeout: 30000 });
  }
  if (programPath !== undefined) await setField(page, '#module-name', programPath);
  await setField(page, '#argument-list', args.join('\n'));
}

test('the arguments mode shows both lines, their checks by the real programs, and the argument the dialog rules cannot write', () => withPage(async (page) => {
  await enterArguments(page, ['two words', 'c\\\\"d', '\\x01'], 'C:\\my tools\\p.exe');
  assert.equal(await textOf(page, '#console-line'), '"C:\\my tools\\p.exe" "two words" c\\\\\\\\\\"d \u2401');
  assert.equal(await textOf(page, '#console-check'), '✓ argcon run on this line gives back the program path and all 3 arguments exactly');
  assert.equal(await textOf(page, '#dialog-line'), 'none');
  assert.equal(await textOf(page, '#dialog-check'), 'No line gives argbox these parameters: argument 2: it holds a double quote, which the dialog rules always remove.');
  // The panels below show the programs on the lines made.
  await waitForColumn(page, 'text', ['C:\\my tools\\p.exe', 'two words', 'c\\\\"d', '\u2401']);
  await enterArguments(page, ['two words', 'e\\f', '\\x01']);
  assert.equal(await textOf(page, '#dialog-line'), '"C:\\my tools\\p.exe" "two words" e\\f "\u2401"');
  assert.equal(await textOf(page, '#dialog-check'), '✓ argbox run on this line gives back all 3 arguments exactly');
  assert.deepEqual(await page.$$eval('#parameters .text', (list) => list.map((item) => item.textContent)), ['two words', 'e\\f', '\u2401']);
  // The limits of the fields hold here too.
  await enterArguments(page, ['a', '\\x00']);
  assert.match(await textOf(page, '#problems'), /^argument 2: \\x00 would end the line/);
  await enterArguments(page, ['a', 'x'], '"C:\\a b"');
  assert.match(await textOf(page, '#problems'), /^no command line gives argcon these arguments: the program path: it /);
}));

test('the arguments mode: a link opens the same lists, axe finds no violation', () => withPage(async (page) => {
  await page.select('#code-page', '932');
  await enterArguments(page, ['\u8868"a b"', '', 'x\\t'], 'C:\\\u8868 dir\\p.exe');
  await assertAccessible(page, 'the arguments mode');
  const link = await linkOf(page);
  assert.match(link, /#mode=arguments&cp=932&out=console&path=C:%5C%95%5C%20dir%5Cp\.exe&arg=%95%5C%22a%20b%22&arg=&arg=x%09$/);
  const view = await pageView(page);
  const { page: opened, errors } = await openPage(chromium.browser, link);
  try {
    assert.deepEqual(await pageView(opened), view);
    assert.deepEqual(errors, []);
  } finally {
    await opened.close();
  }
}));

if (process.env.ORDER_SEED !== undefined) {
  const random = generator(Number(process.env.ORDER_SEED));
  for (let index = tests.length - 1; index > 0; index--) {
    const other = Math.floor(random() * (index + 1));
    [tests[index], tests[other]] = [tests[other], tests[index]];
  }
  console.log(`tests in the order of ORDER_SEED=${process.env.ORDER_SEED}`);
}
for (const [name, body] of tests) nodeTest(name, body);
