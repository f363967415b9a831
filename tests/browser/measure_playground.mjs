// Speed of the playground in headless Chromium, for docs/performance.md; a measurement, not a test.
// Usage: node measure_playground.mjs SITE_DIR
import { serveSite, launchBrowser, openPage } from './browser.mjs';

const site = await serveSite(process.argv[2]);
const chromium = await launchBrowser();
const { page } = await openPage(chromium.browser, site.url);

const figures = await page.evaluate(async () => {
  // argbox on the main thread, as the page runs a short line.
  const { runArgbox } = await import('./npm/modules.js');
  const runArgboxHere = (line) => runArgbox(line, { codePage: 1252, moduleName: bytes('argbox.exe') });
  const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
  const worst = (list) => Math.max(...list);
  const spaced = (length, unit) => { let text = 'p '; while (text.length + unit.length <= length) text += unit; return text; };
  const bytes = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0));
  const field = document.getElementById('line');
  const timeApi = async (run, times = 15) => {
    const list = [];
    for (let i = 0; i < times; i++) {
      const start = performance.now();
      await run();
      list.push(performance.now() - start);
    }
    return { median: median(list), worst: worst(list) };
  };
  // From the input event to the page showing argcon's view (its output replaced). The page leaves
  // alone what did not change, so each input is the other line of the pair than the one before.
  let turn = 0;
  const timeView = async (lines, watched, times = 15) => {
    const list = [];
    for (let i = 0; i < times; i++) {
      const target = document.getElementById(watched);
      const changed = new Promise((resolve) => {
        const observer = new MutationObserver(() => { observer.disconnect(); resolve(); });
        observer.observe(target, { childList: true, characterData: true, subtree: true });
      });
      const start = performance.now();
      field.value = lines[turn++ % lines.length];
      field.dispatchEvent(new Event('input'));
      await changed;
      list.push(performance.now() - start);
    }
    return { median: median(list), worst: worst(list) };
  };

  const longConsole = [spaced(32767, 'a '), spaced(32767, 'b ')];
  const longQuoted = [spaced(32767, '"\\\\\\" x" '), spaced(32767, '"\\\\\\" y" ')];
  const box4k = [spaced(4096, 'a '), spaced(4096, 'b ')];
  const result = {
    argconApi32767: await timeApi(() => orvanel.argcon(bytes(longConsole[0]), { output: 'pipe' })),
    argconApi32767Quoted: await timeApi(() => orvanel.argcon(bytes(longQuoted[0]), { output: 'pipe' })),
    argboxApi4096: await timeApi(() => orvanel.argbox(bytes(box4k[0]))),
    argboxMainThread4096: await timeApi(() => runArgboxHere(bytes(box4k[0]))),
    argboxMainThread4096Words1000: await timeApi(() => runArgboxHere(bytes(spaced(2002, 'a ')))),
    argboxMainThread4096Words100: await timeApi(() => runArgboxHere(bytes(spaced(4096, 'abcdefghijklmnopqrstuvwxyzabcdefghijklmn ')))),
    // Both lines for 9000 arguments, about 30 KiB each: two fresh instances and their quoting.
    quoteApi9000Arguments: await timeApi(() => orvanel.quote(Array.from({ length: 9000 }, (_, index) => (index % 3 ? 'a' : 'b c')), { moduleName: 'p' })),
    argconView32767: await timeView(longConsole, 'stdout'),
    argconView32767Pipe: await (async () => {
      document.getElementById('output').value = 'pipe';
      const figure = await timeView(longConsole, 'stdout');
      document.getElementById('output').value = 'console';
      return figure;
    })(),
    argboxView4096: await timeView(box4k, 'box-text'),
  };

  // The worst 32767-byte argbox line in the worker, from the input event to its box on the page; the
  // main thread meanwhile types 20 characters at the end of another long line, one per 100 ms.
  const longBox = spaced(32767, 'a ');
  const boxShown = () => new Promise((resolve) => {
    const observer = new MutationObserver(() => {
      if (document.getElementById('argbox-working').hidden) { observer.disconnect(); resolve(); }
    });
    observer.observe(document.getElementById('argbox-working'), { attributes: true });
  });
  let shown = boxShown();
  let start = performance.now();
  field.value = longBox;
  field.dispatchEvent(new Event('input'));
  await shown;
  result.argboxWorker32767 = performance.now() - start;

  const frameGaps = [];
  let last = performance.now();
  let counting = true;
  const frame = (now) => { frameGaps.push(now - last); last = now; if (counting) requestAnimationFrame(frame); };
  requestAnimationFrame(frame);
  const keystrokes = [];
  let typed = spaced(32767 - 20, 'a ');
  for (let i = 0; i < 20; i++) {
    typed += 'x';
    const changed = new Promise((resolve) => {
      const observer = new MutationObserver(() => { observer.disconnect(); resolve(); });
      observer.observe(document.getElementById('stdout'), { childList: true, characterData: true, subtree: true });
    });
    const at = performance.now();
    field.value = typed;
    field.dispatchEvent(new Event('input'));
    await changed;
    keystrokes.push(performance.now() - at);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  shown = boxShown();
  start = performance.now();
  await shown;
  counting = false;
  result.typingArgconView = { median: median(keystrokes), worst: worst(keystrokes) };
  result.typingFrameGap = { median: median(frameGaps), worst: worst(frameGaps) };
  result.boxAfterTyping = performance.now() - start;
  return result;
});
// The full frame of argcon's view, driven from here so that Chromium's own counters can be read
// around each input: from the input event to the view replaced (what watched selects changed,
// argcon's standard output unless told otherwise), to its style and layout done (forced
// at once, so that nothing else waits in between) and to the end of the frame that paints it (after
// the next animation frame, so that figure includes the wait for that frame to start). The style and
// layout time comes from the browser's counters over the whole update.
// Each input is the other line of the pair than the one before, so that the output changes.
let turn = 0;
async function timeFrames(lines, output, watched = '#stdout', times = 15) {
  await page.evaluate((kind) => { document.getElementById('output').value = kind; }, output);
  const figures = { updated: [], laidOut: [], painted: [], styleAndLayout: [] };
  for (let i = 0; i < times; i++) {
    const before = await page.metrics();
    const run = await page.evaluate(async (line, selector) => {
      const field = document.getElementById('line');
      const changed = new Promise((resolve) => {
        const observer = new MutationObserver(() => { observer.disconnect(); resolve(); });
        observer.observe(document.querySelector(selector), { childList: true, characterData: true, subtree: true });
      });
      const start = performance.now();
      field.value = line;
      field.dispatchEvent(new Event('input'));
      await changed;
      // The lines alternate, so standard output always changes; the observer runs once the task that
      // draws the whole view ends.
      const updated = performance.now() - start;
      document.body.getBoundingClientRect();
      const laidOut = performance.now() - start;
      await new Promise((resolve) => requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = resolve;
        channel.port2.postMessage(0);
      }));
      return { updated, laidOut, painted: performance.now() - start };
    }, lines[turn++ % lines.length], watched);
    const after = await page.metrics();
    for (const name of ['updated', 'laidOut', 'painted']) figures[name].push(run[name]);
    figures.styleAndLayout.push(1000 * (after.LayoutDuration - before.LayoutDuration + after.RecalcStyleDuration - before.RecalcStyleDuration));
  }
  await page.evaluate(() => { document.getElementById('output').value = 'console'; });
  const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
  return Object.fromEntries(Object.entries(figures).map(([name, list]) => [name, { median: median(list), worst: Math.max(...list) }]));
}
const spacedLine = (length, unit) => { let text = 'p '; while (text.length + unit.length <= length) text += unit; return text; };
const longLines = [spacedLine(32767, 'a '), spacedLine(32767, 'b ')];
for (const output of ['console', 'pipe']) {
  for (const [name, value] of Object.entries(await timeFrames(longLines, output))) figures[`argconFrame32767 ${output} ${name}`] = value;
}
// The frame with the explained line, which is drawn after argcon's view (and argbox's box, which may
// come from the worker, later still): from the input event to the explained view drawn anew.
const explainedSpace = '#line-explained .explained-space';
for (const [name, value] of Object.entries(await timeFrames(longLines, 'console', explainedSpace))) figures[`explainedFrame32767 ${name}`] = value;
const longQuotedLines = [spacedLine(32767, '"\\\\\\" x" '), spacedLine(32767, '"\\\\\\" y" ')];
for (const [name, value] of Object.entries(await timeFrames(longQuotedLines, 'console', explainedSpace))) figures[`explainedFrame32767Quoted ${name}`] = value;
// The explained view alone on the 32767-byte lines: a view of its own in the page shown each walk in
// turn, from the call to its style and layout done, and to the end of the frame that paints it.
for (const [name, value] of Object.entries(await page.evaluate(async (lines) => {
  const { explainLine } = await import('./npm/modules.js');
  const { explainedView } = await import('./explain-view.js');
  const host = document.createElement('div');
  document.getElementById('input').append(host);
  const view = explainedView(host, { label: 'measured' });
  const walks = [];
  for (const line of lines) walks.push(await explainLine(Uint8Array.from(line, (character) => character.charCodeAt(0)), Uint8Array.of(0x70), 1252));
  const figures = { laidOut: [], painted: [] };
  for (let i = 0; i < 15; i++) {
    const { console: argcon, dialog: argbox } = walks[i % walks.length];
    const start = performance.now();
    view.show(argcon.text, [{ program: 'argcon', walk: argcon }, { program: 'argbox', walk: argbox }], 1252);
    document.body.getBoundingClientRect();
    figures.laidOut.push(performance.now() - start);
    await new Promise((resolve) => requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = resolve;
      channel.port2.postMessage(0);
    }));
    figures.painted.push(performance.now() - start);
  }
  host.remove();
  const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
  return Object.fromEntries(Object.entries(figures).map(([figure, list]) => [figure, { median: median(list), worst: Math.max(...list) }]));
}, [...longLines, ...longQuotedLines]))) figures[`explainedView32767 ${name}`] = value;

// The explanation of the quoted line: as the page reads it (both walks copied out of a fresh
// instance, no object per byte), and through orvanel.explain (every byte's record an object, and the
// elements).
for (const [name, call] of [['explainLine32767Quoted', 'page'], ['explainApi32767Quoted', 'api']]) {
  figures[name] = await page.evaluate(async (line, kind) => {
    const { explainLine } = await import('./npm/modules.js');
    const bytes = Uint8Array.from(line, (character) => character.charCodeAt(0));
    const moduleName = Uint8Array.of(0x70);
    const list = [];
    for (let i = 0; i < 15; i++) {
      const start = performance.now();
      await (kind === 'page' ? explainLine(bytes, moduleName, 1252) : orvanel.explain(bytes));
      list.push(performance.now() - start);
    }
    return { median: [...list].sort((a, b) => a - b)[7], worst: Math.max(...list) };
  }, longQuotedLines[0], call);
}

// A line of ordinary length, for comparison.
for (const [name, value] of Object.entries(await timeFrames(['p "a b" c\\"d e', 'p "a b" c\\"d f'], 'console'))) figures[`argconFrameShort ${name}`] = value;

// Typing: a key pressed at the end of a 32767-byte line, as a user types it (a real key event, whose
// character the field itself inserts), from the input event's time stamp to the view replaced and to
// the end of the frame that paints it; one key every 100 ms.
async function timeTyping(times = 15) {
  await page.evaluate((line) => {
    const field = document.getElementById('line');
    field.value = line;
    field.dispatchEvent(new Event('input'));
  }, spacedLine(32767 - times, 'a '));
  await page.focus('#line');
  await page.evaluate(() => {
    const field = document.getElementById('line');
    field.setSelectionRange(field.value.length, field.value.length);
  });
  const figures = { updated: [], painted: [] };
  for (let i = 0; i < times; i++) {
    await page.evaluate(() => {
      // Caught on its way down, before the page's own listener: the page may finish its update in
      // the microtasks run right after that listener.
      self.typed = new Promise((resolve) => self.addEventListener('input', (event) => {
        const observer = new MutationObserver(() => {
          observer.disconnect();
          const updated = performance.now() - event.timeStamp;
          requestAnimationFrame(() => {
            const channel = new MessageChannel();
            channel.port1.onmessage = () => resolve({ updated, painted: performance.now() - event.timeStamp });
            channel.port2.postMessage(0);
          });
        });
        observer.observe(document.getElementById('stdout'), { childList: true, characterData: true, subtree: true });
      }, { once: true, capture: true }));
    });
    await page.keyboard.press('KeyX');
    const run = await page.evaluate(() => self.typed);
    figures.updated.push(run.updated);
    figures.painted.push(run.painted);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
  return Object.fromEntries(Object.entries(figures).map(([name, list]) => [name, { median: median(list), worst: Math.max(...list) }]));
}
for (const [name, value] of Object.entries(await timeTyping())) figures[`argconTyping32767 ${name}`] = value;

// The long run: about 200,000 calls through the script API, each awaited before the next (argcon,
// argbox and quote on short lines, and every 1000th an argbox line of about 5,000 bytes, which runs in
// the worker); then 1000 calls started together. Every call must come back; the figures are the time
// and the calls that failed.
const longRun = await page.evaluate(async () => {
  const failures = [];
  const long = `p ${'ab '.repeat(1700)}`;
  let calls = 0;
  const call = async (made) => {
    calls++;
    try {
      await made();
    } catch (error) {
      failures.push(String(error));
    }
  };
  const start = performance.now();
  for (let index = 0; calls < 200000; index++) {
    await call(() => orvanel.argcon(`p ${index} "a b"`, { output: 'pipe' }));
    await call(() => orvanel.argbox(index % 1000 === 0 ? long : `p ${index} "a b"`));
    await call(() => orvanel.quote([`${index}`, 'a b']));
  }
  const sequential = performance.now() - start;
  const togetherStart = performance.now();
  const together = await Promise.allSettled(Array.from({ length: 1000 }, (_, index) =>
    (index % 100 === 0 ? orvanel.argbox(long) : orvanel.argcon(`p ${index}`, { output: 'pipe' }))));
  return {
    calls, sequential, failures: failures.length, firstFailure: failures[0] ?? 'none',
    together: performance.now() - togetherStart, togetherFailures: together.filter((outcome) => outcome.status === 'rejected').length,
  };
});
figures['longRun calls one after another'] = `${longRun.calls} calls in ${(longRun.sequential / 1000).toFixed(1)} s ` +
  `(${(longRun.sequential / longRun.calls).toFixed(3)} ms a call), ${longRun.failures} failed (${longRun.firstFailure})`;
figures['longRun 1000 calls started together'] = `${longRun.together.toFixed(0)} ms, ${longRun.togetherFailures} failed`;

const rounded = (value) => (typeof value === 'number' ? Math.round(value * 10) / 10 : value);
for (const [name, value] of Object.entries(figures)) {
  const shown = typeof value === 'string' ? value : typeof value === 'object' ? `median ${rounded(value.median)} ms, worst ${rounded(value.worst)} ms` : `${rounded(value)} ms`;
  console.log(name.padEnd(44), shown);
}
await chromium.close();
site.close();
