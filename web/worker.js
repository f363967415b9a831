// The worker that runs long argbox lines off the page's main thread: one job, answered once.
import { runArgbox } from './modules.js';

self.onmessage = async (message) => {
  try {
    self.postMessage({ result: await runArgbox(message.data.line, message.data.options) });
  } catch (error) {
    self.postMessage({ error: String(error) });
  }
};
