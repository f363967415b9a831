// The playground in a real headless Chromium: through its script API the wasm programs give byte for
// byte the native programs' output and statuses; through the page itself typing and keys show what
// the programs do; the page loads with no error.
// Usage: node browser_test.mjs SITE_DIR NATIVE_ARGCON NATIVE_ARGBOX EXEC_LINE WORK_DIR LOCALE_DIR
// LOCALE_DIR holds a Shift_JIS locale named ja_JP.SJIS, so that the native programs run under 932.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, statSync } from 'node:fs';
import path from 'node:path';
import { serveSite, launchBrowser, openPage } from './browser.mjs';

const [siteDir, nativeArgcon, nativeArgbox, execLine, workDir, localeDir] = process.argv.slice(2);
const localeOf = { 1252: 'C', 932: 'ja_JP.SJIS' };

const bytes = (text) => Array.from(text, (character) => character.charCodeAt(0) & 0xFF);
const hex = (list) => Buffer.from(list).toString('hex');

let site, chromium, page, errors;
before(async () => {
  site = await serveSite(siteDir);
  chromium = await launchBrowser();
  ({ page, errors } = await openPage(chromium.browser, site.url));
});
after(async () => {
  await chromium?.close();
  site?.close();
});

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

async function runWasm(cases) {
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
async function compareLines(lines, codePage) {
  const cases = [];
  const expected = [];
  for (const { name, line } of lines) {
    for (const program of ['argcon', 'argbox']) {
      const native = runNative(program, line, codePage, line.length === 0);
      cases.push({ program, line, codePage, moduleName: bytes(native.executable) });
      expected.push({ name, program, native });
    }
  }
  const results = await runWasm(cases);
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
    await compareLines(ruleLines, codePage);
  });
  test(`every byte between two letters under ${codePage}: wasm equals native`, async () => {
    await compareLines(singleByteLines, codePage);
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
  for (const codePage of [1252, 932]) await compareLines(lines, codePage);
});

test('a 32767-byte line: wasm equals native', async () => {
  const line = bytes('prog ');
  while (line.length < 32767) line.push(line.length % 7 === 0 ? 0x22 : line.length % 3 === 0 ? 0x20 : 0x5C);
  await compareLines([{ name: '32767 bytes', line }], 1252);
});

test('each module is at most 16 KiB', () => {
  for (const module of ['argcon.wasm', 'argbox.wasm']) {
    assert.ok(statSync(path.join(siteDir, module)).size <= 16384, `${module} is over 16384 bytes`);
  }
});

test('the output kinds, queued keys and a fresh module for every run, through the script API', async () => {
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
});

// ---- The page itself

const text = (selector) => page.$eval(selector, (element) => element.textContent);

// Waits until the cells of one column of the ArgumentList are the expected ones: the page answers
// every keystroke, so what it shows passes through the lines typed on the way.
async function waitForColumn(column, expected) {
  try {
    await page.waitForFunction((selector, wanted) => JSON.stringify([...document.querySelectorAll(selector)]
      .map((cell) => cell.textContent)) === wanted, { timeout: 30000 }, `#arguments td.${column}`, JSON.stringify(expected));
  } catch (error) {
    const shown = await page.$$eval(`#arguments td.${column}`, (list) => list.map((cell) => cell.textContent));
    assert.deepEqual(shown, expected, `the ArgumentList's ${column} column`);
    throw error;
  }
}

async function typeLine(line) {
  await page.focus('#line');
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyA');
  await page.keyboard.up('Control');
  await page.keyboard.press('Backspace');
  await page.type('#line', line);
}

test('typing a line shows its arguments, its bytes and its box text', async () => {
  await typeLine('x "a b" c\\"d\\te');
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
  assert.equal(await text('#line-bytes'), '14 bytes: 78 20 22 61 20 62 22 20 63 5C 22 64 09 65');
  assert.equal(await text('#box-caption'), 'Orvanel.');
  assert.equal(await text('#box-style'), 'owner 0 (none), style 0x40 (MB_OK | MB_ICONINFORMATION)');
  assert.equal(await page.$eval('#box-icon', (icon) => icon.hidden), false);
  const parameters = await page.$$eval('#parameters .text', (list) => list.map((item) => item.textContent));
  assert.deepEqual(parameters, ['a b', 'c\\d\u2409e']);
  assert.equal(await text('#argcon-status'), '-1 (0xFFFFFFFF)');
  assert.equal(await text('#argbox-status'), '0 (0x0)');
  const stdout = await text('#stdout');
  assert.equal(stdout, 'ORVANEL by Kestrum<CR><LF>\n-----<CR><LF>\na b <CR><LF>\nc"d <CR><LF>\ne <CR><LF>\n-----<CR><LF>\nPress any key to exit.');
});

test('a code page, a byte escape and a typed character: under 932 a lead byte takes the byte after it', async () => {
  await page.select('#code-page', '932');
  await typeLine('p \\x81"a b"');
  await waitForColumn('hex', ['70', '81 22 61', '62']);
  assert.equal(await text('#line-bytes'), '8 bytes: 70 20 81 22 61 20 62 22');
  await page.select('#code-page', '1252');
  await waitForColumn('hex', ['70', '81 61 20 62']);
  // A typed character is its bytes in the code page: under 932 this one ends in 0x5C, which escapes
  // nothing, being part of the character.
  await page.select('#code-page', '932');
  await typeLine('p \u8868"a b"');
  await waitForColumn('hex', ['70', '95 5C 61 20 62']);
  await waitForColumn('text', ['p', '\u8868a b']);
  await page.select('#code-page', '1252');
});

test('the empty line cuts the program path the page sets', async () => {
  await typeLine('');
  await waitForColumn('text', ['C:\\Program', 'Files\\Orvanel\\argcon.exe']);
  assert.equal(await text('#line-bytes'), '0 bytes: ');
});

test('a key pressed in the key area shows its record, the exit status and the pending byte', async () => {
  await typeLine('p a');
  const keys = [
    { key: 'KeyA', char: '97', scan: '0x1E', status: '97 (0x61)', pending: 'none' },
    { key: 'Enter', char: '13', scan: '0x1C', status: '13 (0xD)', pending: 'none' },
    { key: 'F1', char: '0', scan: '0x3B', status: '0 (0x0)', pending: '59' },
    { key: 'ArrowLeft', char: '0', scan: '0x4B', status: '224 (0xE0)', pending: '75', enhanced: true },
    { key: 'F11', char: '0', scan: '0x57', status: '224 (0xE0)', pending: '133' },
    { key: 'KeyC', held: 'Control', char: '3', scan: '0x2E', status: '3 (0x3)', pending: 'none', flag: 'LEFT_CTRL_PRESSED' },
    { key: 'F1', held: 'Shift', char: '0', scan: '0x3B', status: '0 (0x0)', pending: '84', flag: 'SHIFT_PRESSED' },
    { key: 'ArrowUp', held: 'Control', char: '0', scan: '0x48', status: '224 (0xE0)', pending: '141', enhanced: true, flag: 'LEFT_CTRL_PRESSED' },
  ];
  await page.focus('#key-area');
  for (const expected of keys) {
    await page.evaluate(() => { document.getElementById('key-name').textContent = ''; });
    if (expected.held) await page.keyboard.down(expected.held);
    await page.keyboard.press(expected.key);
    if (expected.held) await page.keyboard.up(expected.held);
    await page.waitForFunction((name) => document.getElementById('key-name').textContent === name, { timeout: 30000 }, expected.key);
    assert.equal(await text('#key-char'), expected.char, expected.key);
    assert.equal(await text('#key-scan'), expected.scan, expected.key);
    assert.equal(await text('#key-status'), expected.status, expected.key);
    assert.equal(await text('#key-pending'), expected.pending, expected.key);
    const flags = await text('#key-flags');
    assert.equal(flags.includes('ENHANCED_KEY'), expected.enhanced === true, `${expected.key}: ${flags}`);
    if (expected.flag) assert.ok(flags.includes(expected.flag), `${expected.key}: ${flags}`);
  }
});

test('a long argbox line runs off the main thread with a visible working state', async () => {
  const started = await page.evaluate(() => {
    const field = document.getElementById('line');
    field.value = `p ${'a '.repeat(16382)}`;
    field.dispatchEvent(new Event('input'));
    return !document.getElementById('argbox-working').hidden;
  });
  assert.ok(started, 'the working state shows as the long line starts');
  await page.waitForFunction(() => document.getElementById('argbox-working').hidden &&
    document.getElementById('parameter-count').textContent === '16382 parameters', { timeout: 300000 });
  assert.equal((await text('#box-text')).length, 2 * 16382);
});

// Clicks a button the way a user does: scrolled into view first, and clicked once the rows that came
// into view with it are laid out (rows out of sight have only an estimated height until then).
async function clickButton(selector) {
  await page.$eval(selector, (button) => button.scrollIntoView({ block: 'center' }));
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  await page.click(selector);
}

test('a long list shows its first rows and the rest on demand; standard output its first lines', async () => {
  const words = Array.from({ length: 50 }, (_, index) => `w${index + 1}`);
  await typeLine(`p ${words.join(' ')}`);
  await waitForColumn('text', ['p', ...words.slice(0, 19)]);
  assert.match(await text('#arguments tr:last-child'), /^… 31 more /);
  const fullOutput = `ORVANEL by Kestrum<CR><LF>\n-----<CR><LF>\n${words.map((word) => `${word} <CR><LF>\n`).join('')}` +
    '-----<CR><LF>\nPress any key to exit.';
  const firstLines = fullOutput.split('\n').slice(0, 40).join('\n');
  const stdout = await text('#stdout');
  assert.ok(stdout.startsWith(`${firstLines}\n`), stdout);
  assert.match(stdout.slice(firstLines.length), /^\n\n… \d+ more bytes$/);
  assert.equal(await page.$eval('#stdout-more', (button) => button.hidden), false);

  await clickButton('#arguments button.more');
  await waitForColumn('text', ['p', ...words]);
  assert.equal(await page.$('#arguments button.more'), null, 'nothing is left to show');
  await clickButton('#stdout-more');
  await page.waitForFunction((wanted) => document.getElementById('stdout').textContent === wanted, { timeout: 30000 }, fullOutput);
  assert.equal(await page.$eval('#stdout-more', (button) => button.hidden), true);
  // A change in the middle of the line shows in the rows kept from the line before.
  words[29] = 'changed';
  await page.$eval('#line', (field, line) => {
    field.value = line;
    field.dispatchEvent(new Event('input'));
  }, `p ${words.join(' ')}`);
  await waitForColumn('text', ['p', ...words]);
});

test('the page loaded and ran with no console error', () => {
  assert.deepEqual(errors, []);
});
