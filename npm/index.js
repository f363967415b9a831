// The package orvanel: the rules by which argcon and argbox cut a Windows command line, and the
// quoting that writes one, run by the programs' own code compiled to WebAssembly.
export { argcon, argbox, quote, quoteSync, split, splitSync, explain, explainSync } from './api.js';
