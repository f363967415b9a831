// The package in Node: as index.js, with the modules read from the files beside it (node-files.js,
// imported first so that it is evaluated before the API loads them).
import './node-files.js';

export * from './index.js';
