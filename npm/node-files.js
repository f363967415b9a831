// In Node the modules are read from the files beside this one, never fetched.
import { readFile } from 'node:fs/promises';
import { readModulesWith } from './modules.js';

readModulesWith((url) => readFile(url));
