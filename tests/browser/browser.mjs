// The site served on 127.0.0.1 on a port the system picks, and a headless Chromium of the system
// (never one downloaded) with the page open on it.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const contentTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
};

export async function serveSite(siteDir) {
  const server = createServer(async (request, response) => {
    const name = new URL(request.url, 'http://localhost').pathname.replace(/^\/$/, '/index.html');
    try {
      const body = await readFile(path.join(siteDir, path.normalize(name)));
      response.writeHead(200, { 'content-type': contentTypes[path.extname(name)] ?? 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

export const chromiumPath = process.env.CHROMIUM ?? '/usr/bin/chromium';

export async function launchBrowser() {
  const profile = mkdtempSync(path.join(tmpdir(), 'orvanel-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromiumPath, headless: true, args, protocolTimeout: 600000 });
  return {
    browser,
    close: async () => {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Opens the page and collects every console error, page error and failed request from then on; waits
// until the page has answered what it was opened with. beforeLoad, when given, is a function run in
// the page before any of its own scripts.
export async function openPage(browser, url, beforeLoad) {
  const page = await browser.newPage();
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  const errors = [];
  page.on('console', (message) => { if (message.type() === 'error') errors.push(`console: ${message.text()}`); });
  page.on('pageerror', (error) => errors.push(`page: ${error.message}`));
  page.on('requestfailed', (request) => errors.push(`request: ${request.url()} ${request.failure()?.errorText}`));
  page.on('response', (response) => { if (!response.ok()) errors.push(`response: ${response.url()} ${response.status()}`); });
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => Number(document.documentElement.dataset.answered) > 0, { timeout: 60000 });
  return { page, errors };
}

// The arguments mode's example, as a link's fragment: a list the dialog rules cannot write, whose
// console line has quotes and backslashes added throughout (docs/playground-arguments.png).
const exampleArguments = ['C:\\my dir\\', 'say "hi"', 'a\\\\b c'];
export const argumentsExample = `#mode=arguments&cp=1252&out=console&path=C:%5CProgram%20Files%5Ctool.exe&${exampleArguments.map((argument) =>
  `arg=${[...argument].map((character) => `%${character.charCodeAt(0).toString(16).padStart(2, '0')}`).join('')}`).join('&')}`;
