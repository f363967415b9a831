// The screenshots of the page for docs/: an example line typed, a byte of it selected in the
// explained line and F1 pressed in the key area, and the arguments mode with a list that the dialog
// rules can write and one they cannot, an added backslash selected.
// Usage: node screenshot.mjs SITE_DIR OUT_DIR [WIDTH HEIGHT]
import path from 'node:path';
import { serveSite, launchBrowser, openPage, argumentsExample } from './browser.mjs';

const [siteDir, outDir, width = '1280', height = '1100'] = process.argv.slice(2);
const site = await serveSite(siteDir);
const chromium = await launchBrowser();
const viewport = { width: Number(width), height: Number(height) };
const frames = (page) => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));

const { page } = await openPage(chromium.browser, site.url);
await page.setViewport(viewport);
// The explained line lays its rows out anew for the new width in the frames that follow.
await frames(page);
await page.focus('#key-area');
const answered = await page.evaluate(() => Number(document.documentElement.dataset.answered));
await page.keyboard.press('F1');
// The page has answered the key once it has drawn the line anew.
await page.waitForFunction((before) => Number(document.documentElement.dataset.answered) > before, {}, answered);
// The backslash before the quote of c\"d, which argcon drops and argbox keeps.
await page.click('#line-explained .explained-byte[data-index="22"]');
await page.focus('#line');
// The lists draw only the rows in the window: the window is made as tall as the page, so that the
// picture of the whole page shows every row the page shows.
await page.setViewport({ ...viewport, height: await page.evaluate(() => document.documentElement.scrollHeight) });
await frames(page);
await page.screenshot({ path: path.join(outDir, 'playground.png'), fullPage: true });

// The arguments mode as a link opens it.
const { page: argumentsPage } = await openPage(chromium.browser, site.url + argumentsExample);
await argumentsPage.setViewport(viewport);
await frames(argumentsPage);
await argumentsPage.click('#console-explained .explained-byte[data-index="50"]');
await argumentsPage.focus('#argument-list');
await frames(argumentsPage);
await argumentsPage.screenshot({ path: path.join(outDir, 'playground-arguments.png'), clip: { x: 0, y: 0, ...viewport, height: 720 } });
await chromium.close();
site.close();
