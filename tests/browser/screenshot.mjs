// The screenshot of the page for docs/: an example line typed, F1 pressed in the key area.
// Usage: node screenshot.mjs SITE_DIR OUT.png [WIDTH HEIGHT]
import { serveSite, launchBrowser, openPage } from './browser.mjs';

const [siteDir, out, width = '1280', height = '1100'] = process.argv.slice(2);
const site = await serveSite(siteDir);
const chromium = await launchBrowser();
const { page } = await openPage(chromium.browser, site.url);
await page.setViewport({ width: Number(width), height: Number(height) });
await page.focus('#key-area');
await page.keyboard.press('F1');
await page.waitForFunction(() => document.getElementById('key-name').textContent === 'F1');
await page.focus('#line');
await page.screenshot({ path: out, fullPage: true });
await chromium.close();
site.close();
