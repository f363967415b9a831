// argbox's runs, on the main thread or in a worker. Its rules rescan the line for every parameter, so
// its time grows with the square of their number: lines longer than 4 KiB, and shorter ones with very
// many words, run it in a worker of their own. Every parameter rescans the line up to it, so its work
// is about words × bytes / 2: the worst 4 KiB line (2047 one-byte words, a work of 4.2 million) takes
// about 20 ms here, a million about 5.
import { compiledModule, runArgbox } from './modules.js';

const mainThreadArgboxLimit = 4096;
const mainThreadArgboxWork = 1000000;
const workerUrl = new URL('worker.js', import.meta.url);

// The words of a line as runs of bytes above the space: a measure of argbox's work, not its rules.
function wordCount(bytes) {
  let count = 0;
  let inWord = false;
  for (const byte of bytes) {
    if (byte > 0x20 && !inWord) count++;
    inWord = byte > 0x20;
  }
  return count;
}

function runsInWorker(bytes) {
  return bytes.length > mainThreadArgboxLimit || wordCount(bytes) * bytes.length / 2 > mainThreadArgboxWork;
}

// Workers started ahead, each given the compiled module with its job; a job that is cancelled ends its
// worker, and its promise then never settles.
const idleWorkers = [];
const newWorker = () => new Worker(workerUrl, { type: 'module' });

export function startWorkerAhead() {
  idleWorkers.push(newWorker());
}

async function inWorker(line, options, job) {
  const worker = idleWorkers.pop() ?? newWorker();
  // A worker ended after its answer was sent may still deliver that answer, which is then ignored.
  let ended = false;
  job.cancel = () => {
    ended = true;
    worker.terminate();
  };
  const module = await compiledModule('argbox');
  return new Promise((resolve, reject) => {
    worker.onmessage = (message) => {
      if (ended) return;
      job.cancel = () => {};
      // Each job's instance stays in its worker's heap until that worker collects its garbage, and
      // the memories of all instances share one reserve: a worker is ended after each job, and a
      // fresh one started ahead for the next.
      worker.terminate();
      startWorkerAhead();
      if (message.data.error) reject(new Error(message.data.error));
      else resolve(message.data.result);
    };
    worker.onerror = (error) => {
      worker.terminate();
      reject(new Error(error.message));
    };
    worker.postMessage({ line, options: { ...options, module } });
  });
}

// argbox on line (checked bytes, as runArgbox takes them): { result, inWorker, cancel() }.
export function argboxJob(line, options) {
  const job = { cancel() {}, inWorker: runsInWorker(line) };
  job.result = job.inWorker ? inWorker(line, options, job) : runArgbox(line, options);
  return job;
}
