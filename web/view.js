// The page: what the user enters (a raw line, or the arguments and the program path), both programs
// run on it, and what each shows; the state kept in the URL fragment.
import { runArgcon, runQuote, explainLine, moduleNumbers, defaultModuleNames, outputFileTypes } from './npm/modules.js';
import { argboxJob, startWorkerAhead } from './npm/argbox-job.js';
import {
  codePages, parseField, encodeText, fieldText, escapedBytes, hexBytes, hexByte,
} from './npm/code-pages.js';
import { keyRecord, flagNames } from './keys.js';
import { orvanel, bytesProblem } from './npm/api.js';
import { fragmentOf, stateOf } from './link.js';
import { explainedView, partingSentence, additionsSentence, fillMarks, bytesHtml, controlHtml, escaped } from './explain-view.js';

self.orvanel = orvanel;
const { boxStyles } = await moduleNumbers('argbox');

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
const writeHexLimit = 64;
let generation = 0;
let argboxRunning = { cancel() {} };
// The last views drawn, drawn again when more of them is asked for.
let argconShown = () => {};
let boxShown = () => {};
// The explained views, made at the start: the line under both rule sets, and in the arguments mode
// each line written under its own; the view whose byte is selected, and the byte a link selects,
// applied once the view it names is drawn.
let views = null;
let selectedView = null;
let linkByte = null;
// The elements of the byte each view shows, by program ({ argcon, argbox }, -1 for none): the lists
// mark those of the views of the mode.
const shownElements = { line: {}, console: {}, dialog: {} };
// The last state read from the page, kept in the link with the selected byte.
let lastPage = null;
// The key pressed for argcon's run on what the page shows ({ record, name }): null before a key, and
// again after any change of what the programs run on.
let pressed = null;

// Writing a text anew makes the browser lay it out again, even when it is the same.
function setText(target, text) {
  if (target.textContent !== text) target.textContent = text;
}

// The same for bytes drawn as HTML (bytesHtml): every write to target goes through here.
function setHtml(target, html) {
  if (target.shownHtml === html) return;
  target.innerHTML = html;
  target.shownHtml = html;
}

// Standard output as it arrives: CR and LF as marks, a line break after each LF.
const outputControl = (byte) => (byte === 0x0D ? '&lt;CR&gt;' : byte === 0x0A ? '&lt;LF&gt;\n' : controlHtml(byte));

function setHidden(target, hidden) {
  if (target.hidden !== hidden) target.hidden = hidden;
}

const statusText = (status) => `${status} (0x${(status >>> 0).toString(16).toUpperCase()})`;

// What the page's fields hold, as bytes, with what is wrong in them.
function readPage() {
  const codePage = Number($('code-page').value);
  const mode = $('mode-arguments').checked ? 'arguments' : 'line';
  const line = parseField($('line').value, codePage);
  const path = parseField($('module-name').value, codePage);
  const args = argumentsOfField($('argument-list').value).map((text) => parseField(text, codePage));
  const problems = [];
  if (mode === 'line') {
    problems.push(...line.problems);
    const tooLong = line.problems.length === 0 && bytesProblem('the line', line.bytes);
    if (tooLong) problems.push(tooLong);
  } else {
    args.forEach((argument, index) => problems.push(...argument.problems.map((problem) => `argument ${index + 1}: ${problem}`)));
  }
  problems.push(...path.problems.map((problem) => `program path: ${problem}`));
  const pathTooLong = path.problems.length === 0 && bytesProblem('the program path', path.bytes, 'path');
  if (pathTooLong) problems.push(pathTooLong);
  return {
    mode, codePage, output: $('output').value, line: line.bytes, path: path.bytes,
    args: args.map((argument) => argument.bytes), problems,
  };
}

// The arguments field holds one argument a line, each line ended by a line feed but the last, whose
// line feed may be left out: so the empty field is no argument, and a lone line feed one empty one.
function argumentsOfField(text) {
  const lines = text.split('\n');
  if (lines[lines.length - 1] === '') lines.pop();
  return lines;
}

// The field's text of a list of arguments, each already as the field writes it.
function fieldOfArguments(texts) {
  const text = texts.join('\n');
  return texts.length > 0 && texts[texts.length - 1] === '' ? `${text}\n` : text;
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
    const scrollArea = button.closest('.scroll');
    shown[name] += moreRows;
    (name === 'parameters' ? boxShown : argconShown)();
    // The row that held the button is gone: the focus goes on to the next one, if more is left, and
    // otherwise to the list's scrolling area, where the rows just shown are.
    (list.querySelector(`button.more[data-list="${name}"]`) ?? scrollArea).focus();
  });
  button.dataset.list = name;
  return button;
}

// argcon's exit status, once: the code of the key pressed, or that it still waits.
function showArgconStatus(status) {
  if (status === null) {
    setText($('argcon-status'), '—');
    setText($('argcon-status-note'), '(not run)');
  } else if (status === -1) {
    setText($('argcon-status'), 'none yet');
    setText($('argcon-status-note'), pressed ? `(argcon passed over ${pressed.name} and still waits for a key)` :
      '(argcon waits for a key: press one in the key area)');
  } else {
    setText($('argcon-status'), statusText(status));
    setText($('argcon-status-note'), `(the code of ${pressed.name})`);
  }
}

function showArgcon(result, codePage) {
  showRows($('arguments'), 'arguments', result.argumentCount, (index) => {
    const bytes = result.argument(index);
    const cells = [index === 0 ? '0 (never shown)' : String(index), bytesHtml(bytes, codePage), hexBytes(bytes, 64) || '(empty)'];
    return {
      key: cells.join('\0'),
      make: () => {
        const row = element('tr', undefined, index === 0 ? 'never-shown' : '');
        const text = element('td', undefined, 'text');
        text.innerHTML = cells[1];
        row.append(element('td', cells[0]), text, element('td', cells[2], 'hex'));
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
  const listed = Math.min(result.argumentCount, shown.arguments);
  setText($('argument-count'), `${count} argument${count === 1 ? '' : 's'} and element 0` +
    (listed < result.argumentCount ? `: the first ${listed} elements listed` : ''));

  // Standard output up to its shown lines, and at most 64 bytes a line.
  const stdout = result.stdout;
  let end = 0;
  for (let lines = 0; lines < shown.stdout && end < stdout.length; lines++) {
    const lineEnd = stdout.indexOf(0x0A, end);
    end = lineEnd < 0 ? stdout.length : lineEnd + 1;
  }
  end = Math.min(end, 64 * shown.stdout);
  setHtml($('stdout'), bytesHtml(stdout.subarray(0, end), codePage, outputControl) +
    (stdout.length > end ? `\n… ${stdout.length - end} more bytes` : ''));
  setHidden($('stdout-more'), stdout.length <= end);
  setText($('stdout-size'), `${stdout.length} bytes`);

  const writes = result.writes;
  showRows($('writes'), 'writes', writes.count, (index) => {
    const chunk = writes.chunk(index);
    const text = `WriteFile #${index + 1}: ${chunk.length} byte${chunk.length === 1 ? '' : 's'}: ${hexBytes(chunk, writeHexLimit)}`;
    return { key: text, make: () => element('li', text) };
  }, (text, button) => {
    const item = element('li', text, 'more-row');
    item.append(button);
    return item;
  });
  showArgconStatus(result.status);
  setText($('key-pending'), pressed ? (result.pending === -1 ? 'none' : String(result.pending)) : '—');
}

function clearArgcon() {
  showRows($('arguments'), 'arguments', 0);
  setText($('argument-count'), '');
  setHtml($('stdout'), '');
  setText($('stdout-size'), '');
  setHidden($('stdout-more'), true);
  showRows($('writes'), 'writes', 0);
  showArgconStatus(null);
}

// The names of a box's style: MB_OK (0) and every other style whose bits it holds.
function styleNames(style) {
  const names = Object.entries(boxStyles).filter(([, value]) => value !== 0 && (style & value) === value).map(([name]) => name);
  return [...(Object.entries(boxStyles).filter(([, value]) => value === 0).map(([name]) => name)), ...names].join(' | ');
}

function showBox(result, codePage) {
  const box = result?.boxes[0];
  setHidden($('box'), !result);
  setText($('box-caption'), box ? box.caption : '');
  setHtml($('box-text'), box ? bytesHtml(box.text, codePage) : '');
  const information = box !== undefined && (box.style & boxStyles.MB_ICONINFORMATION) !== 0;
  setHidden($('box-icon'), !information);
  setText($('box-style'), box ? `owner ${result.owners[0] || '0 (none)'}, style 0x${box.style.toString(16).toUpperCase()} (${styleNames(box.style)})` : '');
  const parameters = result?.parameters ?? [];
  showRows($('parameters'), 'parameters', parameters.length, (index) => {
    const bytes = parameters[index];
    const text = bytesHtml(bytes, codePage);
    const hex = hexBytes(bytes, 64);
    return {
      key: `${text}\0${hex}`,
      make: () => {
        const item = element('li');
        const shownText = element('span', undefined, 'text');
        shownText.innerHTML = text;
        item.append(shownText, element('span', hex, 'hex'));
        return item;
      },
    };
  }, (text, button) => {
    const item = element('li', text, 'more-row');
    item.append(button);
    return item;
  });
  setText($('parameter-count'), result ? `${parameters.length} parameter${parameters.length === 1 ? '' : 's'}` : '');
  setText($('argbox-status'), result ? statusText(result.status) : '— (not run: no line to run it on)');
}

function setWorking(working) {
  $('argbox').classList.toggle('working', working);
  setHidden($('argbox-working'), !working);
}

// A byte string shown in full by render (as HTML), or its first bytes with a sign that it is cut.
function showDump(target, bytes, render) {
  const limit = hexLimit * 4;
  setHtml(target, render(bytes.subarray(0, limit)) +
    (bytes.length > limit ? `<span class="cut"> … (cut here: ${bytes.length - limit} more bytes)</span>` : ''));
}

// Whether a program's list is the arguments: the sentence under a produced line.
function checkSentence(target, program, got, wanted, path, gotPath) {
  const same = (a, b) => a.length === b.length && a.every((byte, index) => byte === b[index]);
  const differs = (index) => index >= got.length || index >= wanted.length || !same(got[index], wanted[index]);
  const wrong = Array.from({ length: Math.max(got.length, wanted.length) }, (_, index) => index).findIndex(differs);
  const pathWrong = gotPath !== undefined && !same(gotPath, path);
  target.classList.toggle('good', wrong < 0 && !pathWrong);
  target.classList.toggle('bad', wrong >= 0 || pathWrong);
  if (pathWrong) {
    setText(target, `✗ ${program} cut the program path differently: ${escapedBytes(gotPath)}`);
  } else if (wrong >= 0) {
    setText(target, `✗ ${program} gives ${got.length} argument${got.length === 1 ? '' : 's'}, and argument ${wrong + 1} differs`);
  } else {
    const all = wanted.length === 1 ? 'the one' : `all ${wanted.length}`;
    const what = program === 'argcon' ? `the program path and ${all}` : all;
    setText(target, `✓ ${program} run on this line gives back ${what} argument${wanted.length === 1 ? '' : 's'} exactly`);
  }
}

// The state shown in the fragment, without an entry in the history for every keystroke: a change of
// mode alone makes a new entry, so that Back returns to the mode before. A long line makes a long
// address, which takes the browser milliseconds to set: it is set once the frame that answers the
// keystroke is drawn, for the last state only.
let linkState = null;
// The fragment the page last set; at the start it is the one the page was opened with (or none).
let linkFragment = location.hash;
let linkMode = null;
function keepInLink(page) {
  if (linkState === null) requestAnimationFrame(() => setTimeout(writeLink));
  linkState = page;
}

function writeLink() {
  if (linkState === null) return;
  // The address changed under the page (Back, a fragment typed): the state it now holds wins, and the
  // page follows it through hashchange.
  if (location.hash !== linkFragment) {
    linkState = null;
    return;
  }
  const fragment = fragmentOf({ ...linkState, byte: selectedByte(), hex: $('explain-hex').checked });
  const newEntry = linkMode !== null && linkMode !== linkState.mode;
  linkMode = linkState.mode;
  linkState = null;
  if (newEntry) history.pushState(null, '', fragment);
  else if (fragment !== linkFragment) history.replaceState(null, '', fragment);
  linkFragment = fragment;
}

// The selected byte of the views, as the link holds it: { view, index }, or null.
function selectedByte() {
  const fits = selectedView !== null && (lastPage?.mode === 'line') === (selectedView === 'line');
  const index = fits ? views[selectedView].selected : -1;
  return index >= 0 ? { view: selectedView, index } : null;
}

function explainedViews() {
  const select = (name) => (index) => {
    if (index >= 0) {
      if (selectedView && selectedView !== name) views[selectedView].select(-1);
      selectedView = name;
    } else if (selectedView === name) {
      selectedView = null;
    }
    if (lastPage) keepInLink(lastPage);
  };
  const shown = (name) => ({ records }) => {
    shownElements[name] = Object.fromEntries(records.map(({ program, record }) => [program, record ? record.element : -1]));
    markElements();
  };
  const made = (name, label) => explainedView($(`${name}-explained`), { label, onShown: shown(name), onSelect: select(name) });
  return {
    line: made('line', "The line byte by byte: each byte's role under argcon's rules and under argbox's"),
    console: made('console', "The console line byte by byte: each byte's role under argcon's rules"),
    dialog: made('dialog', "The dialog line byte by byte: each byte's role under argbox's rules"),
  };
}

// The rows of the elements of the byte shown, marked in the lists: the ArgumentList's row of the
// element, and the parameter's item (argbox's element 0, the program name, has none).
function markElements() {
  for (const row of document.querySelectorAll('#arguments > .in-shown, #parameters > .in-shown')) row.classList.remove('in-shown');
  const line = lastPage?.mode !== 'arguments';
  const argcon = (line ? shownElements.line : shownElements.console).argcon ?? -1;
  const argbox = (line ? shownElements.line : shownElements.dialog).argbox ?? -1;
  const argumentRow = argcon >= 0 && $('arguments').children[argcon];
  const parameterItem = argbox >= 1 && $('parameters').children[argbox - 1];
  for (const row of [argumentRow, parameterItem]) if (row && !row.querySelector('button.more')) row.classList.add('in-shown');
}

// The views of the lines the programs run on, drawn: in the line mode the line under both rule sets
// (for the empty line, the path that argcon cuts instead), in the arguments mode each line written
// under its own rule set. Then the byte a link selects, once.
async function explain(mode, consoleLine, dialogLine, codePage, path) {
  const explanationOf = (line) => explainLine(line, path, codePage);
  if (mode === 'line') {
    const explanation = await explanationOf(consoleLine);
    return () => {
      const { console: argcon, dialog: argbox } = explanation;
      const tracks = [{ program: 'argcon', walk: argcon }];
      if (consoleLine.length > 0) tracks.push({ program: 'argbox', walk: argbox });
      views.line.show(argcon.text, tracks, codePage);
      setText($('parting'), partingSentence(explanation));
      setHidden($('line-explained'), argcon.text.length === 0);
      applyLinkByte(mode);
    };
  }
  const [consoleWalk, dialogWalk] = await Promise.all([
    explanationOf(consoleLine).then((explanation) => explanation.console),
    dialogLine ? explanationOf(dialogLine).then((explanation) => explanation.dialog) : null,
  ]);
  return () => {
    views.console.show(consoleWalk.text, [{ program: 'argcon', walk: consoleWalk }], codePage);
    setText($('console-additions'), additionsSentence(consoleWalk, 'argcon'));
    setHidden($('console-explained'), false);
    // Without a dialog line the view is emptied, so that no byte of an earlier one stays selected.
    views.dialog.show(dialogWalk?.text ?? new Uint8Array(0), dialogWalk ? [{ program: 'argbox', walk: dialogWalk }] : [], codePage);
    if (dialogWalk) setText($('dialog-additions'), additionsSentence(dialogWalk, 'argbox'));
    setHidden($('dialog-explained'), !dialogWalk);
    applyLinkByte(mode);
  };
}

// The byte the link selected, in the view it names, once that view is drawn; a byte the view does
// not have is named as left out.
function applyLinkByte(mode) {
  if (!linkByte) return;
  const { view, index } = linkByte;
  linkByte = null;
  const fits = (mode === 'line') === (view === 'line');
  if (fits && index < views[view].length) {
    views[view].select(index);
  } else {
    const note = $('fragment-note');
    const said = note.textContent ? `${note.textContent.replace(/\.$/, '')}; ` : 'The link held what the page cannot use, so this was left out: ';
    setText(note, `${said}the selected byte ${index} (${fits ? `the ${view === 'line' ? 'line' : `${view} line`} has ${views[view].length} bytes` : `not a byte of the ${mode} mode`}).`);
  }
}

function hideExplained() {
  for (const id of ['line-explained', 'console-explained', 'dialog-explained']) setHidden($(id), true);
  for (const name of Object.keys(shownElements)) shownElements[name] = {};
  markElements();
}

async function update() {
  const current = ++generation;
  const page = readPage();
  const { mode, codePage, output, problems } = page;
  lastPage = page;
  keepInLink(page);
  setHidden($('line-input'), mode !== 'line');
  setHidden($('arguments-input'), mode !== 'arguments');
  setHidden($('quoted'), mode !== 'arguments');
  setHidden($('line-dump'), mode !== 'line');
  setText($('module-name-label'), mode === 'line' ? 'Program path (split when the line is empty)' : 'Program path (written first on the line)');

  let consoleLine = page.line;
  let dialogLine = page.line;
  if (mode === 'line') {
    setText($('line-bytes'), `${page.line.length} bytes: ${hexBytes(page.line, hexLimit)}`);
    showDump($('line-escaped'), page.line, (bytes) => escaped(escapedBytes(bytes)));
  } else if (problems.length === 0) {
    const [consoleQuote, dialogQuote] = await runQuote(page.args, codePage, page.path);
    if (current !== generation) return;
    const elementName = (index) => (index < 0 ? 'the program path' : `argument ${index + 1}`);
    if (consoleQuote.problem) {
      problems.push(`no command line gives argcon these arguments: ${elementName(consoleQuote.problem.argument)}: ${consoleQuote.problem.reason}`);
    } else {
      consoleLine = consoleQuote.line;
      dialogLine = dialogQuote.line ?? null;
      showDump($('console-line'), consoleLine, (bytes) => bytesHtml(bytes, codePage));
      setText($('console-line-bytes'), `${consoleLine.length} bytes: ${hexBytes(consoleLine, hexLimit)}`);
      setText($('console-check'), '');
      $('console-check').className = 'check';
      $('dialog-check').className = 'check';
      if (dialogLine) {
        showDump($('dialog-line'), dialogLine, (bytes) => bytesHtml(bytes, codePage));
        setText($('dialog-line-bytes'), `${dialogLine.length} bytes: ${hexBytes(dialogLine, hexLimit)}`);
        setText($('dialog-check'), '');
      } else {
        setHtml($('dialog-line'), 'none');
        setText($('dialog-line-bytes'), '');
        setText($('dialog-check'), `No line gives argbox these parameters: ${elementName(dialogQuote.problem.argument)}: ${dialogQuote.problem.reason}.`);
        $('dialog-check').classList.add('bad');
      }
    }
  }
  setText($('problems'), problems.join('; '));
  if (problems.length > 0) {
    if (mode === 'arguments') {
      for (const id of ['console-line', 'dialog-line']) setHtml($(id), '');
      for (const id of ['console-line-bytes', 'console-check', 'dialog-line-bytes', 'dialog-check']) setText($(id), '');
    }
    argboxRunning.cancel();
    setWorking(false);
    clearArgcon();
    showBox(null, codePage);
    hideExplained();
    answered();
    return;
  }

  argboxRunning.cancel();
  if (dialogLine) {
    argboxRunning = argboxJob(dialogLine, { codePage, moduleName: page.path });
    setWorking(argboxRunning.inWorker);
  } else {
    argboxRunning = { cancel() {}, result: Promise.resolve(null) };
    setWorking(false);
  }
  const boxResult = argboxRunning.result;

  const consoleResult = await runArgcon(consoleLine, { codePage, output, moduleName: page.path, keys: pressed ? [pressed.record] : [] });
  if (current !== generation) return;
  argconShown = () => {
    showArgcon(consoleResult, codePage);
    markElements();
  };
  argconShown();
  if (mode === 'arguments') {
    const elements = Array.from({ length: consoleResult.argumentCount }, (_, index) => consoleResult.argument(index));
    checkSentence($('console-check'), 'argcon', elements.slice(1), page.args, page.path, elements[0]);
  }
  // The line explained in the frame after argcon's view, so that no frame holds both.
  await new Promise(requestAnimationFrame);
  if (current !== generation) return;
  const drawExplained = await explain(mode, consoleLine, dialogLine, codePage, page.path);
  if (current !== generation) return;
  for (const id of mode === 'line' ? ['console-explained', 'dialog-explained'] : ['line-explained']) setHidden($(id), true);
  drawExplained();

  const result = await boxResult;
  if (current !== generation) return;
  setWorking(false);
  boxShown = () => {
    showBox(result, codePage);
    markElements();
  };
  boxShown();
  if (mode === 'arguments' && result) checkSentence($('dialog-check'), 'argbox', result.parameters, page.args);
  answered();
}

// How many updates have been shown in full, for whoever waits for the page (its tests).
function answered() {
  document.documentElement.dataset.answered = String(Number(document.documentElement.dataset.answered ?? 0) + 1);
}

// A change of what the programs run on: the key pressed belonged to the run before.
function changed() {
  pressed = null;
  for (const id of ['key-name', 'key-char', 'key-scan', 'key-flags', 'key-pending']) setText($(id), '—');
  answer();
}

// A run that fails (the browser out of memory for a new instance, say) says so, rather than leaving
// the page at "working".
function answer() {
  return update().catch((error) => {
    setWorking(false);
    $('problems').textContent = String(error);
  });
}

// What a person typed: the character itself (“a”), or the key's name, with the modifiers held that
// the character does not already show (Ctrl+C, Shift+F1, Space; “A”, not Shift+A).
function typedName(event) {
  const character = [...event.key].length === 1 && event.key !== ' ';
  const held = [event.ctrlKey && 'Ctrl', event.altKey && 'Alt', event.shiftKey && !character && 'Shift'].filter(Boolean);
  const modifierAlone = ['Control', 'Alt', 'Shift', 'Meta', 'AltGraph', 'CapsLock', 'NumLock', 'ScrollLock'].includes(event.key);
  if (modifierAlone) return event.key;
  if (character && held.length === 0) return `“${event.key}”`;
  return [...held, event.key === ' ' ? 'Space' : character ? event.key.toUpperCase() : event.key].join('+');
}

function pressKey(event) {
  if (event.key === 'Tab' && !event.ctrlKey && !event.altKey) return;   // Tab moves on, as everywhere
  event.preventDefault();
  const record = keyRecord(event, Number($('code-page').value));
  pressed = { record, name: typedName(event) };
  setText($('key-name'), event.code && event.code !== pressed.name ? `${pressed.name} (${event.code})` : pressed.name);
  setText($('key-char'), String(record.char));
  setText($('key-scan'), `0x${hexByte(record.scan)}`);
  setText($('key-flags'), flagNames(record.flags));
  answer();
}

// Sets the fields from a fragment; what it does not set keeps the default. Says what was ignored: the
// first parts left out, and how many more.
const notedParts = 10;
function applyFragment(fragment) {
  const { state, ignored } = stateOf(fragment, Object.keys(outputFileTypes));
  const codePage = state.codePage ?? 1252;
  $('code-page').value = String(codePage);
  $('output').value = state.output ?? 'console';
  $(state.mode === 'arguments' ? 'mode-arguments' : 'mode-line').checked = true;
  $('line').value = state.line ? fieldText(state.line, codePage) : $('line').defaultValue;
  $('argument-list').value = state.args ? fieldOfArguments(state.args.map((argument) => fieldText(argument, codePage))) : $('argument-list').defaultValue;
  $('module-name').value = fieldText(state.path ?? encodeText(defaultModuleNames.argcon, 1252).bytes, codePage);
  $('explain-hex').checked = state.hex === true;
  for (const view of Object.values(views)) {
    view.select(-1);
    view.setHex(state.hex === true);
  }
  linkByte = state.byte ?? null;
  const named = ignored.slice(0, notedParts);
  const more = ignored.length - named.length;
  setText($('fragment-note'), ignored.length ? `The link held what the page cannot use, so this was left out: ${named.join('; ')}${more ? `; and ${more} more` : ''}.` : '');
}

async function copyLink() {
  writeLink();
  try {
    await navigator.clipboard.writeText(location.href);
    setText($('link-note'), 'Link copied.');
  } catch {
    setText($('link-note'), 'The browser did not let the page copy: copy the address bar instead.');
  }
}

function start() {
  views = explainedViews();
  for (const list of document.querySelectorAll('.marks dl')) fillMarks(list);
  for (const page of codePages) $('code-page').append(new Option(`${page.id} (${page.name})`, String(page.id)));
  startWorkerAhead();
  applyFragment(location.hash);
  for (const id of ['line', 'argument-list', 'code-page', 'output', 'module-name', 'mode-line', 'mode-arguments']) {
    $(id).addEventListener(id.startsWith('mode') ? 'change' : 'input', changed);
  }
  // A fragment typed or pasted into the address bar of the open page.
  addEventListener('hashchange', () => {
    linkFragment = location.hash;
    linkMode = null;
    applyFragment(location.hash);
    changed();
  });
  $('key-area').addEventListener('keydown', pressKey);
  $('stdout-more').addEventListener('click', () => {
    shown.stdout += moreRows;
    argconShown();
    // Once all of it is shown the button is gone, and the focus goes to the output itself.
    if ($('stdout-more').hidden) $('stdout').focus();
  });
  $('copy-link').addEventListener('click', copyLink);
  $('explain-hex').addEventListener('change', () => {
    for (const view of Object.values(views)) view.setHex($('explain-hex').checked);
    if (lastPage) keepInLink(lastPage);
  });
  changed();
}

if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
else start();
