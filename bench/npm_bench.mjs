// The npm package's split and quote on a 100-byte line, beside the floor of any splitter that hands
// back new arrays: a plain JavaScript loop that reads each byte once, cuts at spaces and copies the
// bytes into new Uint8Array elements. All of them run in one process, in rounds, each round in a
// shuffled order, so that a change in the machine's load falls on all alike; prints the median time
// per call of each and its ratio to the loop.
// Usage: node bench/npm_bench.mjs PACKAGE_DIR [ROUNDS]
//   PACKAGE_DIR: a built package folder, web/npm of a wasm tree (build/wasm/web/npm after
//   `cmake --build --preset wasm`, or build/dev/test-wasm/web/npm after the browser or npm stage).
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [packageDir, roundsText = '31'] = process.argv.slice(2);
if (!packageDir) {
  console.error('usage: node bench/npm_bench.mjs PACKAGE_DIR [ROUNDS]');
  process.exit(2);
}
const { split, splitSync, quote, quoteSync } = await import(pathToFileURL(path.resolve(packageDir, 'node.js')));

// A 100-byte line: a program path and words of seven letters, one space between each.
let text = 'C:\\p.exe';
while (text.length + 8 <= 100) text += ` ${'abcdefghijklmnopqrstuvwxyz'.slice(text.length % 19, text.length % 19 + 7)}`;
text += ' '.padEnd(100 - text.length, 'x');
const line = Uint8Array.from(text, (character) => character.charCodeAt(0));
const args = splitSync(line).slice(1);
const moduleName = 'C:\\p.exe';

function plainSplit(bytes) {
  const elements = [];
  let start = -1;
  for (let index = 0; index <= bytes.length; index++) {
    const byte = index < bytes.length ? bytes[index] : 0x20;
    if (byte !== 0x20) {
      if (start < 0) start = index;
    } else if (start >= 0) {
      const element = new Uint8Array(index - start);
      for (let at = start; at < index; at++) element[at - start] = bytes[at];
      elements.push(element);
      start = -1;
    }
  }
  return elements;
}
if (plainSplit(line).length !== args.length + 1) throw new Error('the loop and split cut the line differently');

const calls = 2000;
const benchmarks = {
  'plain loop': () => { for (let index = 0; index < calls; index++) plainSplit(line); },
  'splitSync, no options': () => { for (let index = 0; index < calls; index++) splitSync(line); },
  splitSync: () => { for (let index = 0; index < calls; index++) splitSync(line, { moduleName }); },
  'split, awaited': async () => { for (let index = 0; index < calls; index++) await split(line, { moduleName }); },
  quoteSync: () => { for (let index = 0; index < calls; index++) quoteSync(args, { moduleName }); },
  'quote, awaited': async () => { for (let index = 0; index < calls; index++) await quote(args, { moduleName }); },
};

const times = Object.fromEntries(Object.keys(benchmarks).map((name) => [name, []]));
for (const run of Object.values(benchmarks)) await run();   // warm up
for (let round = 0; round < Number(roundsText); round++) {
  const order = Object.keys(benchmarks).sort(() => Math.random() - 0.5);
  for (const name of order) {
    const start = process.hrtime.bigint();
    await benchmarks[name]();
    times[name].push(Number(process.hrtime.bigint() - start) / calls);
  }
}
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const floor = median(times['plain loop']);
console.log(`a ${line.length}-byte line, ${args.length + 1} elements; Node ${process.version}; medians of ${roundsText} rounds of ${calls} calls`);
for (const [name, values] of Object.entries(times)) {
  console.log(`${name.padEnd(22)} ${(median(values) / 1000).toFixed(2).padStart(7)} µs  ${(median(values) / floor).toFixed(1).padStart(5)}x`);
}
