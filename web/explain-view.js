// The explained line: a text byte by byte, each byte marked by the role it has in a rule set's walk
// and by the element it went to, one line of marks per rule set, one above the other. Pointing at a
// byte or focusing it (the arrow keys move on) shows its sentences; the view hands what it shows to
// the page, which highlights the elements in its lists. Only the rows in sight of the scrolling area
// are laid out, and the selected one, so a 32767-byte line costs what a few rows cost.
import { characterSizes, characterGlyph, hexByte } from './code-pages.js';
import { recordOf } from './modules.js';

const element = (tag, text, className) => {
  const made = document.createElement(tag);
  if (text !== undefined) made.textContent = text;
  if (className) made.className = className;
  return made;
};

// The mark of each role under its byte, so that roles differ without colour too, and what it
// stands for in the list of marks; the roles are named as the walks name them.
export const roleMarks = {
  'program-name': ['N', 'a byte of the program name'],
  'program-name-quote': ['Q', 'a quote around the program name (argcon)'],
  separator: ['_', 'a separator between elements'],
  'separator-quoted': ['s', 'a separator inside a quoted stretch, kept'],
  ordinary: ['a', 'an ordinary byte, copied'],
  'lead-byte': ['L', 'the lead byte of a two-byte character'],
  'second-byte': ['T', 'the second byte of a two-byte character, whatever it is'],
  'lone-lead-byte': ['l', 'a lead byte at the very end: a character of its own'],
  'quote-opens': ['(', 'a quote that opens a stretch'],
  'quote-closes': [')', 'a quote that closes a stretch'],
  'quote-doubled': ['D', 'the first quote of "" inside a stretch: closes it (argcon)'],
  'quote-literal': ['"', 'a quote copied as a quote (argcon)'],
  'quote-escaped': ['e', 'a quote made literal by an odd run of backslashes (argcon)'],
  'backslash-kept': ['k', 'a backslash before a quote that the halving keeps (argcon)'],
  'backslash-dropped': ['x', 'a backslash before a quote that the halving drops (argcon)'],
  backslash: ['\\', 'a backslash before no quote, copied (argcon)'],
  'quote-pair-skipped': ['P', 'one of a pair of quotes skipped before a parameter (argbox)'],
  'quote-last': ['z', 'a last lone quote, which ends the parameters (argbox)'],
};

// The list of marks, for a <dl>.
export function fillMarks(list) {
  list.replaceChildren(...Object.values(roleMarks).flatMap(([mark, says]) => [element('dt', mark, 'mark'), element('dd', says)]));
}

// The sizes of a row, in the area's own em: a byte's column, the column of the row's labels, a line.
const byteWidth = 2.6;
const labelWidth = 4.5;
const lineHeight = 1.45;
const rowGap = 0.6;
// Rows laid out beyond the ones in sight, above and below, so that a scroll shows no empty rows.
const spareRows = 1;
// Rows the area shows at most before it scrolls.
const shownRows = 4;

const escapes = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' };
const escaped = (text) => text.replace(/[&<>"]/g, (character) => escapes[character]);

const controlNames = { 0x09: 'a tab', 0x0A: 'a line feed', 0x0D: 'a carriage return', 0x20: 'a space', 0x22: 'a double quote', 0x5C: 'a backslash' };

// A byte for a sentence: "0x09, a tab".
export function byteName(byte) {
  const name = controlNames[byte] ?? (byte < 0x20 || byte === 0x7F ? 'a control byte' : null);
  return name ? `0x${hexByte(byte)}, ${name}` : `0x${hexByte(byte)}`;
}

// Where the two rule sets part on one line: the first byte that goes to a different element under
// each, or that one copies and the other does not. walks is explainLine's answer (modules.js).
export function partingSentence(walks) {
  const { console: argcon, dialog: argbox } = walks;
  const count = (walk, word) => `${walk.elementCount - 1} ${word}${walk.elementCount === 2 ? '' : 's'}`;
  const counts = `argcon: ${count(argcon, 'argument')}, argbox: ${count(argbox, 'parameter')}`;
  if (argcon.path) {
    const { length, kept } = argcon.path;
    const walked = kept < length ? `its first ${kept} of ${length} bytes, all that argcon keeps of a path, shown here` : `${kept} bytes, shown here`;
    return `${counts}. The line is empty, so argcon cuts its own path instead (${walked}); argbox has nothing to cut.`;
  }
  let at = 0;
  while (at < argcon.text.length && argcon.element[at] === argbox.element[at] && argcon.copied[at] === argbox.copied[at]) at++;
  if (at === argcon.text.length) return `${counts}: the two rule sets cut this line alike, byte for byte.`;
  return `${counts}; they part at byte ${at} (${byteName(argcon.text[at])}): argcon: ${recordOf(argcon, at).sentence}; argbox: ${recordOf(argbox, at).sentence}`;
}

// What the quoting added to the arguments on a line it wrote: every byte that is copied into no
// element and separates nothing, counted by its role.
export function additionsSentence(walk, program) {
  const added = new Map();
  for (let index = 0; index < walk.text.length; index++) {
    const role = walk.roles[walk.role[index]];
    if (walk.copied[index] === 0 && walk.element[index] >= 0) added.set(role, (added.get(role) ?? 0) + 1);
  }
  if (added.size === 0) return `${program}: the arguments stand on this line as they are; nothing was added to them.`;
  const parts = [...added].map(([role, count]) => `${roleMarks[role]?.[1] ?? role}: ${count}`);
  return `${program}: the quoting added ${parts.join('; ')}. Point at one to see why it is there.`;
}

function elementName(program, index) {
  if (index < 0) return 'no element';
  if (index === 0) return program === 'argcon' ? 'element 0, the program name (never shown)' : 'the program name, which argbox passes over';
  return program === 'argcon' ? `element ${index} (argument ${index})` : `parameter ${index}`;
}

// A view in host. onShown({ index, records }) is told the byte shown (by pointing or selection) and
// each rule set's record of it, index -1 for none; onSelect(index) a new selection.
export function explainedView(host, { label, onShown = () => {}, onSelect = () => {} }) {
  const area = element('div', undefined, 'explained-area');
  area.setAttribute('role', 'group');
  area.setAttribute('aria-label', label);
  const space = element('div', undefined, 'explained-space');
  const probe = element('div', undefined, 'explained-probe');
  probe.setAttribute('aria-hidden', 'true');
  area.append(space, probe);
  const sentence = element('div', undefined, 'explained-sentence');
  sentence.setAttribute('aria-live', 'polite');
  host.append(area, sentence);

  let text = new Uint8Array(0);
  let tracks = [];
  let codePage = 1252;
  let sizes = new Uint8Array(0);
  let hex = false;
  let selected = -1;
  let pointed = -1;
  let perRow = 32;
  // The area's height in its em, and the pixels of an em, as the last layout gave them.
  let areaHeight = 16;
  let emPixels = 14;
  let scrollRows = 0;
  const rows = new Map();
  let drawQueued = false;

  const lines = () => 1 + (hex ? 1 : 0) + tracks.length;
  const rowHeight = () => lines() * lineHeight + rowGap;
  const shownIndex = () => (pointed >= 0 ? pointed : selected);

  // The text of the byte's first line: its character on the byte that begins it, a mark on the
  // bytes inside it, its hex when it is no character.
  function glyphOf(index) {
    if (sizes[index] === 0) return { glyph: '\u00B7', inside: true };
    const glyph = characterGlyph(text.subarray(index, index + sizes[index]), codePage);
    return glyph === null ? { glyph: hexByte(text[index]), raw: true } : { glyph };
  }

  // A row as HTML, made as one text and parsed at once: a few hundred bytes' columns cost less
  // that way than made node by node.
  function cellHtml(index) {
    const { glyph, inside, raw } = glyphOf(index);
    let html = `<span class="glyph${inside ? ' inside' : ''}${raw ? ' raw' : ''}">${escaped(glyph)}</span>`;
    if (hex) html += `<span class="hex">${hexByte(text[index])}</span>`;
    const names = [];
    for (const { program, walk } of tracks) {
      const record = recordOf(walk, index);
      const starts = record.element >= 0 && (index === 0 || walk.element[index - 1] !== record.element);
      const kind = `${record.copied ? 'copied' : 'dropped'} ${record.element < 0 ? 'none' : record.element % 2 ? 'odd' : 'even'}`;
      html += `<span class="mark ${kind}" data-element="${record.element}">${escaped(roleMarks[record.role]?.[0] ?? '?')}${starts ? `<sup>${record.element}</sup>` : ''}</span>`;
      names.push(`${program}: ${record.role}, ${elementName(program, record.element)}`);
    }
    const label = `byte ${index}, ${byteName(text[index])}; ${names.join('; ')}`;
    return `<button type="button" class="explained-byte" tabindex="-1" data-index="${index}" aria-label="${escaped(label)}">${html}</button>`;
  }

  function makeRow(row) {
    const made = element('div', undefined, 'explained-row');
    made.style.top = `${row * rowHeight()}em`;
    let html = `<div class="explained-labels" aria-hidden="true"><span>${row * perRow}</span>${hex ? '<span>hex</span>' : ''}`;
    for (const { program } of tracks) html += `<span>${program}</span>`;
    html += '</div>';
    for (let index = row * perRow; index < Math.min(text.length, (row + 1) * perRow); index++) html += cellHtml(index);
    made.innerHTML = html;
    return made;
  }

  // The rows in sight and the selected one laid out, the others taken away; the marks of what is
  // shown set on them.
  function draw() {
    drawQueued = false;
    const count = Math.ceil(text.length / perRow);
    const first = Math.max(0, Math.floor(scrollRows) - spareRows);
    const last = Math.min(count - 1, Math.ceil(scrollRows + areaHeight / rowHeight()) - 1 + spareRows);
    const wanted = new Set();
    for (let row = first; row <= last; row++) wanted.add(row);
    if (selected >= 0) wanted.add(Math.floor(selected / perRow));
    for (const [row, made] of rows) {
      if (!wanted.has(row)) {
        made.remove();
        rows.delete(row);
      }
    }
    for (const row of [...wanted].sort((a, b) => a - b)) {
      if (!rows.has(row)) {
        const made = makeRow(row);
        rows.set(row, made);
        space.append(made);
      }
    }
    markShown();
  }

  function queueDraw() {
    if (drawQueued) return;
    drawQueued = true;
    requestAnimationFrame(draw);
  }

  const cellAt = (index) => rows.get(Math.floor(index / perRow))?.children[1 + (index % perRow)];

  // The selected byte, the byte shown and its elements, marked on the rows laid out; the one byte
  // that Tab reaches.
  function markShown() {
    const index = shownIndex();
    const elements = tracks.map(({ walk }) => (index >= 0 ? walk.element[index] : -1));
    const focusable = selected >= 0 ? selected : Math.min(text.length - 1, Math.max(0, Math.floor(scrollRows) * perRow));
    for (const made of rows.values()) {
      for (const cell of made.children) {
        if (!cell.dataset.index) continue;
        const at = Number(cell.dataset.index);
        cell.tabIndex = at === focusable ? 0 : -1;
        cell.classList.toggle('selected', at === selected);
        cell.classList.toggle('shown', at === index);
        cell.setAttribute('aria-pressed', String(at === selected));
        const marks = cell.children.length - tracks.length;
        elements.forEach((shownElement, track) => {
          const mark = cell.children[marks + track];
          mark.classList.toggle('in-shown', shownElement >= 0 && Number(mark.dataset.element) === shownElement);
        });
      }
    }
  }

  function showSentence() {
    const index = shownIndex();
    sentence.replaceChildren();
    if (text.length === 0) return;
    if (index < 0) {
      sentence.append(element('p', 'Point at a byte, or Tab to the bytes and move with the arrow keys: its role under each rule set shows here.', 'hint'));
    } else {
      sentence.append(element('p', `Byte ${index} (${byteName(text[index])})`, 'about'));
      for (const { program, walk } of tracks) {
        const record = recordOf(walk, index);
        const line = element('p');
        line.append(element('strong', `${program}: `), `${elementName(program, record.element)}, ${record.copied ? 'copied' : 'not copied'}: ${record.sentence}`);
        sentence.append(line);
      }
    }
    onShown({ index, records: tracks.map(({ program, walk }) => ({ program, record: index >= 0 ? recordOf(walk, index) : null })) });
  }

  // Scrolls the area so that the row of index is in sight.
  function bringIntoSight(index) {
    const row = Math.floor(index / perRow);
    const visibleRows = Math.max(1, Math.floor(areaHeight / rowHeight()));
    let top = scrollRows;
    if (row < Math.ceil(scrollRows)) top = row;
    else if (row >= Math.floor(scrollRows) + visibleRows) top = row - visibleRows + 1;
    if (top !== scrollRows) {
      scrollRows = top;
      area.scrollTop = top * rowHeight() * emPixels;
    }
  }

  function select(index, { focus = false } = {}) {
    const changed = index !== selected;
    selected = index;
    if (index >= 0) bringIntoSight(index);
    draw();
    showSentence();
    if (focus && index >= 0) cellAt(index)?.focus({ preventScroll: true });
    if (changed) onSelect(index);
  }

  area.addEventListener('focusin', (event) => {
    const index = Number(event.target.dataset?.index ?? -1);
    if (index >= 0 && index !== selected) select(index);
  });
  area.addEventListener('click', (event) => {
    const cell = event.target.closest('.explained-byte');
    if (cell) select(Number(cell.dataset.index), { focus: true });
  });
  area.addEventListener('pointerover', (event) => {
    const cell = event.target.closest('.explained-byte');
    const index = cell ? Number(cell.dataset.index) : -1;
    if (index === pointed) return;
    pointed = index;
    markShown();
    showSentence();
  });
  area.addEventListener('pointerleave', () => {
    if (pointed < 0) return;
    pointed = -1;
    markShown();
    showSentence();
  });
  area.addEventListener('keydown', (event) => {
    const cell = event.target.closest?.('.explained-byte');
    if (!cell || event.altKey || event.metaKey) return;
    const index = Number(cell.dataset.index);
    const page = perRow * Math.max(1, Math.floor(areaHeight / rowHeight()) - 1);
    const rowStart = index - (index % perRow);
    const moves = {
      ArrowLeft: index - 1, ArrowRight: index + 1, ArrowUp: index - perRow, ArrowDown: index + perRow,
      PageUp: index - page, PageDown: index + page,
      Home: event.ctrlKey ? 0 : rowStart, End: event.ctrlKey ? text.length - 1 : Math.min(text.length - 1, rowStart + perRow - 1),
    };
    if (!(event.key in moves)) return;
    event.preventDefault();
    select(Math.max(0, Math.min(text.length - 1, moves[event.key])), { focus: true });
  });
  area.addEventListener('scroll', () => {
    scrollRows = area.scrollTop / emPixels / rowHeight();
    queueDraw();
  });
  // The layout's sizes, which arrive after it: the view drawn anew when the bytes of a row change.
  new ResizeObserver(() => {
    // A hidden view has no size: it keeps its rows until it is shown again.
    if (area.clientWidth === 0) return;
    emPixels = probe.offsetHeight / 10 || emPixels;
    areaHeight = area.clientHeight / emPixels;
    const fits = Math.max(4, Math.floor((area.clientWidth / emPixels - labelWidth) / byteWidth));
    if (fits !== perRow) {
      perRow = fits;
      relayout();
    } else {
      queueDraw();
    }
  }).observe(area);

  // Every row made anew; the selected byte keeps the focus it had.
  function relayout() {
    const focused = area.contains(document.activeElement);
    for (const made of rows.values()) made.remove();
    rows.clear();
    const count = Math.ceil(text.length / perRow);
    space.style.height = `${count * rowHeight()}em`;
    area.style.height = `${Math.min(count, shownRows) * rowHeight()}em`;
    if (selected >= 0) bringIntoSight(selected);
    draw();
    if (focused && selected >= 0) cellAt(selected).focus({ preventScroll: true });
  }

  return {
    // The text walked and each rule set's walk of it ({ program, walk }, walk as explainLine in
    // modules.js gives it), in codePage; the selection is kept where the new text still has the byte.
    show(shownText, shownTracks, shownCodePage) {
      text = shownText;
      tracks = shownTracks;
      codePage = shownCodePage;
      sizes = characterSizes(text, codePage);
      pointed = -1;
      if (selected >= text.length) selected = -1;
      relayout();
      showSentence();
    },
    setHex(on) {
      if (on === hex) return;
      hex = on;
      relayout();
    },
    select,
    get selected() { return selected; },
    get length() { return text.length; },
  };
}
