// argbox's runs, on the main thread or in a worker. Its rules rescan the line for every parameter, so
// its time grows with the square of their number: lines longer than 4 KiB, and shorter ones with very
// many words, run it in a worker of their own. Every parameter rescans the line up to it, so its work
// is about words × bytes / 2: the worst 4 KiB line (2047 one-byte words, a work of 4.2 million) takes
// about 20 ms here, a million about 5.
import { compiledProgram, runArgbox } from './modules.js';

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

// Where there are no Web Workers (Node), every job runs where it is called.
function runsInWorker(bytes) {
  if (typeof Worker !== 'function') return false;
  return bytes.length > mainThreadArgboxLimit || wordCount(bytes) * bytes.length / 2 > mainThreadArgboxWork;
}

// The one worker, started ahead, kept from job to job (its memory with it), and the jobs, which it
// runs one after another in the order they came. A job that is cancelled while it waits is left out;
// one cancelled while it runs ends the worker, and a fresh one is started ahead for the next. The
// promise of a cancelled job never settles.
let worker = null;
let workerTurn = Promise.resolve();
const newWorker = () => new Worker(workerUrl, { type: 'module' });

export function startWorkerAhead() {
  worker ??= newWorker();
}

function inWorker(line, options, job) {
  let cancelled = false;
  job.cancel = () => { cancelled = true; };
  return new Promise((resolve, reject) => {
    workerTurn = workerTurn.then(() => (cancelled ? undefined : new Promise((done) => {
      startWorkerAhead();
      const current = worker;
      const end = () => {
        job.cancel = () => {};
        current.onmessage = null;
        current.onerror = null;
        done();
      };
      job.cancel = () => {
        end();
        current.terminate();
        worker = null;
        startWorkerAhead();
      };
      current.onmessage = (message) => {
        end();
        if (message.data.error) reject(new Error(message.data.error));
        else resolve(message.data.result);
      };
      current.onerror = (error) => {
        end();
        current.terminate();
        worker = null;
        reject(new Error(error.message));
      };
      compiledProgram('argbox').then((program) => current.postMessage({ line, options, program }), (error) => {
        end();
        reject(error);
      });
    })));
  });
}

// argbox on line (checked bytes, as runArgbox takes them): { result, inWorker, cancel() }.
export function argboxJob(line, options) {
  const job = { cancel() {}, inWorker: runsInWorker(line) };
  job.result = job.inWorker ? inWorker(line, options, job) : runArgbox(line, options);
  return job;
}
