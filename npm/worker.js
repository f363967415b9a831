// The worker that runs long argbox lines off the page's main thread, one job after another, each
// answered once; the compiled module comes with every job and is taken from the first.
import { adoptProgram, runArgbox } from './modules.js';

self.onmessage = async (message) => {
  adoptProgram('argbox', message.data.program);
  try {
    self.postMessage({ result: await runArgbox(message.data.line, message.data.options) });
  } catch (error) {
    self.postMessage({ error: String(error) });
  }
};
