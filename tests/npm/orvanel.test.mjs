// The npm package orvanel, as installed from its tarball into an empty folder (run_npm_tests.sh):
// each export on a table of cases, each refusal, random lists through quote and back through split,
// many calls one after another and together, the same explanations as the native argline, and the
// tarball itself.
// The environment names the folder it is installed in (ORVANEL_INSTALLED), both tarballs, the native
// argline, the project's version and the source tree.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const installed = process.env.ORVANEL_INSTALLED;
// The package as Node resolves the name from the folder it is installed in.
const entry = createRequire(path.join(installed, 'package.json')).resolve('orvanel');
const orvanel = await import(pathToFileURL(entry));
const { argcon, argbox, quote, quoteSync, split, splitSync, explain, explainSync } = orvanel;

const text = (bytes) => Buffer.from(bytes).toString('latin1');
const bytesOf = (latin1) => Uint8Array.from(Buffer.from(latin1, 'latin1'));

// ---- Each export

// line, options, the elements by the console rules and by the dialog rules (latin1 text).
const splitRows = [
  ['p a b', {}, ['p', 'a', 'b'], ['p', 'a', 'b']],
  ['p "a b" c', {}, ['p', 'a b', 'c'], ['p', 'a b', 'c']],
  ['p "" c', {}, ['p', '', 'c'], ['p', 'c']],
  ['p a\\"b c\\\\"d e"', {}, ['p', 'a"b', 'c\\d e'], ['p', 'a\\b c\\\\d', 'e']],
  ['"C:\\my files\\a.exe" /x c\\"d', {}, ['C:\\my files\\a.exe', '/x', 'c"d'], ['C:\\my files\\a.exe', '/x', 'c\\d']],
  ['p\ta\x01b', {}, ['p', 'a\x01b'], ['p', 'a', 'b']],
  ['p "a""b"', {}, ['p', 'a"b'], ['p', 'ab']],
  // An empty line: the console rules cut the program path, the dialog rules give one empty name.
  ['', {}, ['C:\\Program', 'Files\\Orvanel\\argcon.exe'], ['']],
  ['', { moduleName: 'D:\\t\\x.exe' }, ['D:\\t\\x.exe'], ['']],
  // Under 932 a lead byte takes the byte after it, a quote or a backslash too.
  ['p \x95\x5C" a', { codePage: 932 }, ['p', '\x95\\ a'], ['p', '\x95\\ a']],
  ['p \x95\x5C" a', {}, ['p', '\x95"', 'a'], ['p', '\x95\\ a']],
];

test('split: the elements by both rule sets, element 0 first, as explain gives them', async () => {
  for (const [line, options, byConsole, byDialog] of splitRows) {
    const name = `${JSON.stringify(line)} ${JSON.stringify(options)}`;
    assert.deepEqual((await split(bytesOf(line), options)).map(text), byConsole, `${name}: console`);
    assert.deepEqual((await split(bytesOf(line), { ...options, rules: 'console' })).map(text), byConsole, `${name}: console`);
    assert.deepEqual(splitSync(bytesOf(line), { ...options, rules: 'dialog' }).map(text), byDialog, `${name}: dialog`);
    const explained = explainSync(bytesOf(line), options);
    assert.deepEqual(splitSync(bytesOf(line), options), explained.console.elements, `${name}: explain's console elements`);
    assert.deepEqual(splitSync(bytesOf(line), { ...options, rules: 'dialog' }), explained.dialog.elements, `${name}: explain's dialog elements`);
  }
  assert.ok((await split('p a')).every((element) => element instanceof Uint8Array), 'each element a Uint8Array');
  // The empty line with a long program path: split cuts the same text as the explanation walks.
  const long = { moduleName: `C:\\${'long folder name '.repeat(20)}\\argcon.exe` };
  assert.deepEqual(splitSync('', long), explainSync('', long).console.elements);
});

// args, options, the console line and the dialog line or its problem (latin1 text).
const quoteRows = [
  [['a b', 'c"d'], { moduleName: 'C:\\p.exe' }, 'C:\\p.exe "a b" c\\"d', { argument: 1, reason: 'it holds a double quote, which the dialog rules always remove' }],
  [['a b', 'c'], { moduleName: 'C:\\p q.exe' }, '"C:\\p q.exe" "a b" c', '"C:\\p q.exe" "a b" c'],
  [['a b', '', 'c\\\\', 'x"y'], { moduleName: 'C:\\p q.exe' }, '"C:\\p q.exe" "a b" "" c\\\\ x\\"y',
    { argument: 1, reason: 'it is empty, and the dialog rules end the list at an empty parameter' }],
  [['a b\\'], { moduleName: 'p' }, 'p "a b"\\', 'p "a b\\"'],
  [[], {}, '"C:\\Program Files\\Orvanel\\argcon.exe"', '"C:\\Program Files\\Orvanel\\argbox.exe"'],
  [['\x95\x5C'], { codePage: 932, moduleName: 'p' }, 'p \x95\x5C', 'p \x95\x5C'],
];

test('quote: the console line and the dialog line, or why the dialog rules cannot write the list', async () => {
  for (const [args, options, consoleLine, dialog] of quoteRows) {
    const name = JSON.stringify(args);
    for (const made of [await quote(args.map(bytesOf), options), quoteSync(args.map(bytesOf), options)]) {
      assert.equal(text(made.console), consoleLine, `${name}: console`);
      if (typeof dialog === 'string') {
        assert.equal(text(made.dialog), dialog, `${name}: dialog`);
        assert.equal(made.dialogProblem, null);
      } else {
        assert.equal(made.dialog, null, `${name}: no dialog line`);
        assert.deepEqual(made.dialogProblem, dialog, `${name}: the dialog problem`);
      }
    }
  }
});

test('explain: each byte\'s element, copy, role and sentence under both rule sets', async () => {
  const explained = await explain('p "a b"\\"', { moduleName: 'C:\\p.exe' });
  assert.deepEqual(explained, explainSync('p "a b"\\"', { moduleName: 'C:\\p.exe' }));
  assert.equal(text(explained.console.text), 'p "a b"\\"');
  assert.deepEqual(explained.console.elements.map(text), ['p', 'a b"']);
  assert.deepEqual(explained.dialog.elements.map(text), ['p', 'a b\\']);
  assert.deepEqual(explained.console.bytes[7], { element: 1, copied: false, role: 'backslash-dropped',
    sentence: 'the one backslash before a quote, dropped: 1 becomes 0, and the quote is copied as a quote' });
  assert.deepEqual(explained.console.bytes.map((record) => record.role), ['program-name', 'separator', 'quote-opens', 'ordinary',
    'separator-quoted', 'ordinary', 'quote-closes', 'backslash-dropped', 'quote-escaped']);
  assert.deepEqual(explained.dialog.bytes.map((record) => record.element), [0, -1, 1, 1, 1, 1, 1, 1, 1]);
  // The empty line: the console rules walk the program path.
  const empty = explainSync('', { moduleName: 'C:\\p.exe' });
  assert.equal(text(empty.console.text), 'C:\\p.exe');
  assert.equal(empty.dialog.text.length, 0);
});

test('argcon and argbox: what each program shows and its status', async () => {
  const piped = await argcon('p a b', { output: 'pipe' });
  assert.equal(text(piped.stdout), 'ORVANEL by Kestrum\r\n-----\r\na \r\nb \r\n-----\r\nPress any key to exit.');
  assert.deepEqual(piped.writes.map(text), [text(piped.stdout)], 'into a pipe: one write from the buffer');
  assert.equal(piped.status, -1, 'no key to read');
  const pressed = await argcon('p a', { output: 'console', keys: [{ keyDown: false, char: 0x62 }, { keyDown: true, char: 0x61, scan: 0x1E }] });
  assert.equal(pressed.status, 0x61, 'the key that went down');
  assert.equal(pressed.writes.length, 4, 'on a console every line is written at once');
  assert.deepEqual(await argbox('p "a b" "" c'), { boxes: [{ text: bytesOf('a b c '), caption: 'Orvanel.', style: 0x40 }], status: 0 });
  assert.equal(text((await argbox('')).boxes[0].text), 'No parameters in command line!');
});

// ---- Refusals

const p = new Uint8Array([0x70, 0x20, 0x61]);
const revokedProxy = () => {
  const { proxy, revoke } = Proxy.revocable({}, {});
  revoke();
  return proxy;
};
const throwing = (message) => () => { throw new Error(message); };
// The call (a function of its call's name's export), the error it must give and its message.
const refusals = [
  [() => split(42), TypeError, /^orvanel\.split: line must be a Uint8Array \(its bytes\) or a string \(written in the code page\), not number 42$/],
  [() => splitSync(p, { rules: 'both' }), RangeError, /^orvanel\.splitSync: rules must be one of console, dialog, not "both"$/],
  [() => split(p, { rules: 1 }), TypeError, /^orvanel\.split: rules must be one of the strings console, dialog, not number 1$/],
  [() => split(p, { output: 'pipe' }), TypeError, /^orvanel\.split: unknown option "output"; the options are rules, codePage, moduleName$/],
  [() => split(p, { codePage: 1234 }), RangeError, /^orvanel\.split: codePage must be one of 1252, .*, not 1234$/],
  [() => split(new Uint8Array([0x70, 0])), RangeError, /^orvanel\.split: line holds a 0 byte at index 1/],
  [() => splitSync(new Uint8Array(32768).fill(0x61)), RangeError, /^orvanel\.splitSync: line is 32768 bytes: a Windows command line holds at most 32767$/],
  [() => split('p \u8868'), RangeError, /line holds the character 表 \(U\+8868\) at index 2, which has no bytes 1-255 in code page 1252/],
  [() => split(p, { moduleName: 'a\0b' }), RangeError, /^orvanel\.split: moduleName holds a NUL character at index 1/],
  [() => quote('a'), TypeError, /^orvanel\.quote: args must be an array of arguments \(each a Uint8Array or a string\), not the string "a"$/],
  [() => quoteSync([, 'a']), TypeError, /^orvanel\.quoteSync: args\[0\] must be a Uint8Array \(its bytes\) or a string .*, not undefined$/],
  [() => quote(['a', new Uint8Array([0x61, 0])]), RangeError, /^orvanel\.quote: args\[1\] holds a 0 byte at index 1/],
  [() => quote(['a'.repeat(20000), 'b'.repeat(20000)]), RangeError, /^orvanel\.quote: args\[1\] makes the arguments 40002 bytes with a space before each/],
  [() => quote(['a'], { moduleName: 'C:\\a b"c' }), RangeError, /^orvanel\.quote: moduleName cannot be written on a command line by the console rules: /],
  [() => quoteSync(['a'], { keys: [] }), TypeError, /^orvanel\.quoteSync: unknown option "keys"; the options are codePage, moduleName$/],
  [() => explain(p, { rules: 'console' }), TypeError, /^orvanel\.explain: unknown option "rules"; the options are codePage, moduleName$/],
  [() => explainSync(new Proxy(p, {})), TypeError, /not an object that only looks like a Uint8Array \(a Proxy of one, say\)$/],
  [() => { const bytes = new Uint8Array(3); structuredClone(bytes.buffer, { transfer: [bytes.buffer] }); return splitSync(bytes); }, TypeError,
    /^orvanel\.splitSync: line is a Uint8Array whose buffer is detached: it has no bytes to read$/],
  [() => { const bytes = new Uint8Array([0x70, 0, 0x61]); Object.defineProperty(bytes, 'length', { value: 1 }); return splitSync(bytes); }, RangeError,
    /^orvanel\.splitSync: line holds a 0 byte at index 1/],
  [() => explain(p, revokedProxy()), TypeError, /^orvanel\.explain: options must be an object or omitted, not a revoked Proxy$/],
  [() => explain(p, Object.create({ codePage: 932 })), TypeError, /^orvanel\.explain: options\.codePage is inherited: only the own properties of options are taken$/],
  [() => argcon(p, { output: 'bogus' }), RangeError, /^orvanel\.argcon: output must be one of console, pipe, file, missing, not "bogus"$/],
  [() => argcon(p, { keys: [{ keyDown: true, char: 300 }] }), RangeError, /^orvanel\.argcon: keys\[0\]\.char must be an integer 0-255/],
  [() => argbox(p, { output: 'pipe' }), TypeError, /^orvanel\.argbox: unknown option "output"; the options are codePage, moduleName$/],
  // An option of the options' own is refused whatever it is: not enumerable, or a Symbol.
  [() => explain(p, Object.defineProperty({}, 'codepage', { value: 932 })), TypeError,
    /^orvanel\.explain: unknown option "codepage"; the options are codePage, moduleName$/],
  [() => splitSync(p, { [Symbol('rules')]: 'dialog' }), TypeError,
    /^orvanel\.splitSync: unknown option Symbol\(rules\); the options are rules, codePage, moduleName$/],
  [() => argcon(p, { keys: [Object.defineProperty({ keyDown: true }, 'repeat', { value: 2 })] }), TypeError,
    /^orvanel\.argcon: keys\[0\] has an unknown field "repeat"; a key record has keyDown, char, scan, flags$/],
  [() => quote(['a'], { [Symbol.iterator]: 1 }), TypeError, /^orvanel\.quote: unknown option Symbol\(Symbol\.iterator\);/],
  // What the caller's getter or Proxy trap throws reaches the caller with the call's name in front.
  [() => explain(p, { get codePage() { throw new RangeError('no code page here'); } }), RangeError, /^orvanel\.explain: no code page here$/],
  [() => splitSync(p, new Proxy({}, { ownKeys: throwing('keys refused') })), Error, /^orvanel\.splitSync: keys refused$/],
  [() => quote(['a'], new Proxy({}, { getOwnPropertyDescriptor: throwing('no descriptor') })), Error, /^orvanel\.quote: no descriptor$/],
  [() => quote(new Proxy(['a'], { get: throwing('no length') })), Error, /^orvanel\.quote: no length$/],
  [() => argcon(p, { keys: [{ get keyDown() { throw new TypeError('key unread'); } }] }), TypeError, /^orvanel\.argcon: key unread$/],
  [() => split(p, { get moduleName() { throw 'a string'; } }), TypeError, /^orvanel\.split: the caller's code threw the string "a string"$/],
];

test('every call refuses bad input, with the call, the option and what it allows in the message', async () => {
  const wrong = [];
  for (const [call, type, message] of refusals) {
    let outcome;
    try {
      const result = call();
      outcome = result instanceof Promise ? await result.then(() => 'resolved', (error) => error) : 'returned';
    } catch (error) {
      outcome = error;
    }
    if (!(outcome instanceof Error) || outcome.constructor !== type || !message.test(outcome.message)) wrong.push(`${call}: ${outcome}`);
  }
  assert.deepEqual(wrong, []);
});

test('the asynchronous forms reject, never throw; the synchronous ones throw', async () => {
  for (const call of [argcon, argbox, quote, split, explain]) {
    let thrown = null;
    let promise;
    try {
      promise = call(42);
    } catch (error) {
      thrown = error;
    }
    assert.equal(thrown, null, `${call.name} threw`);
    await assert.rejects(promise, TypeError);
  }
  for (const call of [quoteSync, splitSync, explainSync]) assert.throws(() => call(42), TypeError);
});

test("the caller's own error object reaches the caller", () => {
  const own = new RangeError('mine');
  assert.throws(() => splitSync(p, { get codePage() { throw own; } }), (error) => error === own && error.message === 'orvanel.splitSync: mine');
});

test('a quote called from a getter of the arguments of another quote: each gives its own lines', () => {
  let inner = null;
  const args = [bytesOf('outer one')];
  Object.defineProperty(args, 1, { get: () => { inner = quoteSync(['inner x y', 'z'], { moduleName: 'p' }); return 'b'; }, enumerable: true });
  const outer = quoteSync(args, { moduleName: 'p' });
  assert.deepEqual([text(outer.console), text(outer.dialog)], ['p "outer one" b', 'p "outer one" b']);
  assert.deepEqual([text(inner.console), text(inner.dialog)], ['p "inner x y" z', 'p "inner x y" z']);
});

// ---- Round trips

// A generator of 32-bit values from seed (the same list every run).
function generator(seed) {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state;
  };
}

// A random argument: bytes weighted towards the ones the rules treat apart.
function randomArgument(next, codePage) {
  const special = [0x20, 0x09, 0x22, 0x5C, 0x5C, 0x61, 0x01, 0x0A, 0xFF];
  if (codePage === 932) special.push(0x81, 0x95, 0xE0);
  return Uint8Array.from({ length: next() % 9 }, () => (next() % 3 === 0 ? 1 + (next() % 255) : special[next() % special.length]));
}

test('random lists through quote and back through split, for both rule sets and two code pages', () => {
  const next = generator(20270104);
  let dialogLines = 0;
  for (const codePage of [1252, 932]) {
    for (let round = 0; round < 1500; round++) {
      const args = Array.from({ length: next() % 6 }, () => randomArgument(next, codePage));
      const options = { codePage, moduleName: round % 2 ? 'C:\\p.exe' : 'C:\\my tools\\p.exe' };
      let made;
      try {
        made = quoteSync(args, options);
      } catch (error) {
        // A lone lead byte before another argument is the one list the console rules cannot write.
        assert.match(error.message, /cannot be written on a command line by the console rules/);
        continue;
      }
      const name = `${codePage}: ${JSON.stringify(args.map((argument) => Array.from(argument)))}`;
      assert.deepEqual(splitSync(made.console, options).slice(1), args, `${name}: by the console rules`);
      if (made.dialog !== null) {
        dialogLines++;
        assert.deepEqual(splitSync(made.dialog, { ...options, rules: 'dialog' }).slice(1), args, `${name}: by the dialog rules`);
      } else {
        assert.ok(made.dialogProblem.argument < args.length && made.dialogProblem.reason.length > 0, `${name}: a problem named`);
      }
    }
  }
  assert.ok(dialogLines > 300, `${dialogLines} lists written by the dialog rules`);
});

// ---- Calls in numbers

test('calls one after another and calls started together: none fails, each gives its own answer', async () => {
  const before = { split: splitSync('p "a b" c\\"d'), quote: quoteSync(['a b', 'c"d']), explain: explainSync('p "a b"') };
  // Long and short calls in turn: every call starts from a memory cleared of the one before.
  const long = `p ${'a\\"b "c d" '.repeat(2700)}`;
  for (let index = 0; index < 3000; index++) {
    const line = index % 500 === 0 ? long : `p ${index} "${index} x"`;
    assert.equal(splitSync(line).length, index % 500 === 0 ? 1 + 2 * 2700 : 3);
    if (index % 3 === 0) assert.equal(text(quoteSync([`${index}`, 'a b']).console).endsWith(` ${index} "a b"`), true);
    if (index % 7 === 0) explainSync(line, { codePage: 932 });
    if (index % 50 === 0) await argcon(line, { output: 'pipe' });
    if (index % 100 === 0) await argbox(line);
  }
  assert.deepEqual({ split: splitSync('p "a b" c\\"d'), quote: quoteSync(['a b', 'c"d']), explain: explainSync('p "a b"') }, before,
    'the same answers after thousands of calls');
  const together = await Promise.all(Array.from({ length: 1000 }, (_, index) => {
    const word = `w${index}`;
    switch (index % 5) {
      case 0: return split(`p ${word}`).then((elements) => text(elements[1]) === word);
      case 1: return quote([word, 'a b']).then((made) => text(made.dialog).endsWith(` ${word} "a b"`));
      case 2: return explain(`p ${word}`).then((explained) => text(explained.dialog.elements[1]) === word);
      case 3: return argcon(`p ${word}`, { output: 'pipe' }).then((run) => text(run.stdout).includes(`\r\n${word} \r\n`));
      default: return argbox(`p ${word}`).then((run) => text(run.boxes[0].text) === `${word} `);
    }
  }));
  assert.deepEqual(together.map((right, index) => (right ? null : index)).filter((index) => index !== null), []);
});

test('6000 splits of a 32767-byte line one after another: each starts from a cleared memory, none runs out', () => {
  // Each needs about 850 KB of the module's heap: without clearing, 4 GiB would not hold them.
  const line = `p ${'a\\"b "c d" '.repeat(3000)}`.slice(0, 32767);
  const first = splitSync(line);
  for (let index = 0; index < 6000; index++) assert.equal(splitSync(line).length, first.length);
  assert.deepEqual(splitSync(line), first);
});

// ---- The same as argline

// The explanation argline gives for an ASCII line (argv carries no other bytes as they are).
function arglineExplains(line, codePage) {
  const run = spawnSync(process.env.ORVANEL_ARGLINE, ['explain', '--json', '--code-page', String(codePage), '--', line], { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  return JSON.parse(run.stdout);
}
const asNumbers = (explained) => Object.fromEntries(Object.entries(explained).map(([rules, walk]) => [rules, {
  text: Array.from(walk.text), elements: walk.elements.map((element) => Array.from(element)), bytes: walk.bytes,
}]));

test('explain and split give what the native argline gives, on random lines', () => {
  const next = generator(424242);
  const pieces = [' ', '\t', '"', '\\', '\\\\', 'a', 'b c', '""', '\\"', '\x01'];
  for (let round = 0; round < 150; round++) {
    const line = Array.from({ length: 1 + (next() % 12) }, () => pieces[next() % pieces.length]).join('');
    const codePage = round % 2 ? 1252 : 932;
    const native = arglineExplains(line, codePage);
    assert.deepEqual(asNumbers(explainSync(line, { codePage })), native, JSON.stringify(line));
    assert.deepEqual(splitSync(line, { codePage, rules: 'dialog' }).map((element) => Array.from(element)), native.dialog.elements);
  }
});

// ---- The tarball

test('the tarball: npm pack layout, bit for bit the same from a second build in another folder', () => {
  const listing = spawnSync('tar', ['-tvzf', process.env.ORVANEL_TARBALL], { encoding: 'utf8' }).stdout.trim().split('\n');
  const names = listing.map((line) => line.split(/\s+/).pop());
  assert.deepEqual(names, ['package/LICENSE', 'package/README.md', 'package/api.js', 'package/argbox-job.js', 'package/argbox.wasm',
    'package/argcon.wasm', 'package/code-pages.js', 'package/explain.wasm', 'package/index.d.ts', 'package/index.js',
    'package/modules.js', 'package/node-files.js', 'package/node.js', 'package/package.json', 'package/worker.js']);
  assert.ok(listing.every((line) => line.startsWith('-rw-r--r-- 0/0 ')), 'plain files, owner and group 0, mode 0644');
  assert.ok(readFileSync(process.env.ORVANEL_TARBALL).equals(readFileSync(process.env.ORVANEL_SECOND_TARBALL)), 'the same bytes');
});

test('the installed package: its name, version, entry points and types', () => {
  const manifest = JSON.parse(readFileSync(path.join(installed, 'node_modules/orvanel/package.json'), 'utf8'));
  assert.equal(manifest.version, process.env.ORVANEL_VERSION, 'the project\'s one version');
  assert.equal(manifest.type, 'module');
  assert.deepEqual(Object.keys(manifest.dependencies ?? {}), []);
  assert.equal(path.basename(entry), 'node.js', 'Node takes the entry that reads the modules from files');
  assert.deepEqual(Object.keys(orvanel).sort(), ['argbox', 'argcon', 'explain', 'explainSync', 'quote', 'quoteSync', 'split', 'splitSync']);
  const types = readFileSync(path.join(installed, 'node_modules/orvanel', manifest.types), 'utf8');
  for (const name of Object.keys(orvanel)) assert.match(types, new RegExp(`export function ${name}\\(`), `${name} has its type`);
  // By name from a script in the folder it is installed in, with no network: fetch would fail.
  const script = "globalThis.fetch = () => { throw new Error('no network'); }; const { splitSync } = await import('orvanel'); " +
    "console.log(splitSync('p \"a b\"').length)";
  const run = spawnSync(process.execPath, ['--input-type=module', '-e', script], { cwd: installed, encoding: 'utf8' });
  assert.equal(run.stderr, '');
  assert.equal(run.stdout, '2\n');
});

// ---- The documentation

test("docs/library.md's example, run as it stands in the folder the package is installed in, prints what the page says", () => {
  const page = readFileSync(path.join(process.env.ORVANEL_SOURCE, 'docs/library.md'), 'utf8');
  const section = page.slice(page.indexOf('\n## The npm package'));
  const [, example, printed] = section.match(/run as it stands[^\n]*\n\n```js\n([\s\S]*?)```\n\n```text\n([\s\S]*?)```/);
  writeFileSync(path.join(installed, 'example.mjs'), example);
  const run = spawnSync(process.execPath, ['example.mjs'], { cwd: installed, encoding: 'utf8' });
  assert.equal(run.stderr, '');
  assert.equal(run.stdout, printed);
});
