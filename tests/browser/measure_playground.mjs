// Speed of the playground in headless Chromium, for docs/performance.md; a measurement, not a test.
// Usage: node measure_playground.mjs SITE_DIR
import { serveSite, launchBrowser, openPage } from './browser.mjs';

const site = await serveSite(process.argv[2]);
const chromium = await launchBrowser();
const { page } = await openPage(chromium.browser, site.url);

const figures = await page.evaluate(async () => {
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
  // From the input event to the page showing argcon's view (its status and output replaced).
  const timeView = async (lines, watched, times = 15) => {
    const list = [];
    for (let i = 0; i < times; i++) {
      const target = document.getElementById(watched);
      const changed = new Promise((resolve) => {
        const observer = new MutationObserver(() => { observer.disconnect(); resolve(); });
        observer.observe(target, { childList: true, characterData: true, subtree: true });
      });
      const start = performance.now();
      field.value = lines[i % lines.length];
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
    argboxMainThread4096: await timeApi(() => runArgbox(bytes(box4k[0]), {})),
    argboxMainThread4096Words1000: await timeApi(() => runArgbox(bytes(spaced(2002, 'a ')), {})),
    argboxMainThread4096Words100: await timeApi(() => runArgbox(bytes(spaced(4096, 'abcdefghijklmnopqrstuvwxyzabcdefghijklmn ')), {})),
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
const rounded = (value) => (typeof value === 'number' ? Math.round(value * 10) / 10 : value);
for (const [name, value] of Object.entries(figures)) {
  console.log(name.padEnd(32), typeof value === 'object' ? `median ${rounded(value.median)} ms, worst ${rounded(value.worst)} ms` : `${rounded(value)} ms`);
}
await chromium.close();
site.close();
