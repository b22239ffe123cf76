// A large picture opened, in each browser installed: a PNG of 5000 × 2500 pixels of noise
// (about 50 MB, written once into the work folder), which opens in a window of 4096 × 2048.
// While it is read, decoded, fitted and shown, a key (Shift, which does nothing there) is
// pressed every 20 ms. Measured: the time until the picture shows, the longest a key waited
// for the page (its event's time stamp to the page's first listener; chromium stamps the
// key when it arrives, firefox when it hands it to the page, so there it reads low), and
// the longest gap of a timer asking every 5 ms.
// Usage: node bench-picture.mjs PAGE WORK_FOLDER; prints a JSON line per browser.
import { randomBytes } from 'node:crypto';
import { existsSync, statSync, writeFileSync } from 'node:fs';
import path from 'node:path';

import { openPage } from './bench-box.mjs';
import { inEachBrowser } from './browsers.mjs';
import { encodeRgba } from './tests/png.mjs';

const width = 5000;
const height = 2500;

function largePicture(work) {
  const file = path.join(work, 'noise-5000x2500.png');
  if (!existsSync(file)) {
    const rgba = randomBytes(width * height * 4);
    for (let i = 3; i < rgba.length; i += 4) rgba[i] = 255;
    writeFileSync(file, encodeRgba(width, height, rgba));
  }
  return file;
}

async function opening(browser, page, file) {
  const tab = await openPage(browser, page);
  await tab.evaluate(() => {
    window.gaps = [];
    let last = performance.now();
    setInterval(() => { const now = performance.now(); window.gaps.push(now - last); last = now; }, 5);
    window.keyWaits = [];
    document.addEventListener('keydown', (e) => window.keyWaits.push(performance.now() - e.timeStamp), true);
  });
  const start = Date.now();
  await (await tab.$('#file')).uploadFile(file);
  let shown = false;
  const pressing = (async () => {
    while (!shown) {
      await tab.keyboard.press('Shift');
      await new Promise((resolve) => { setTimeout(resolve, 20); });
    }
  })();
  await tab.waitForFunction((name) => document.getElementById('picture-info').textContent.startsWith(name),
    { timeout: 300000, polling: 50 }, path.basename(file));
  const shownAfter = Date.now() - start;
  shown = true;
  await pressing;
  await tab.evaluate(() => new Promise((resolve) => { setTimeout(resolve, 500); }));
  const [keyWaits, gaps] = await tab.evaluate(() => [window.keyWaits, window.gaps]);
  await tab.close();
  return {
    shownAfter, keys: keyWaits.length, longestKeyWait: Math.round(Math.max(...keyWaits)),
    longestGap: Math.round(Math.max(...gaps)),
  };
}

export async function measureLargePicture(page, work) {
  const file = largePicture(work);
  const megabytes = Math.round(statSync(file).size / 1e6);
  return inEachBrowser(work, 'picture', async (browser) => ({ megabytes, ...await opening(browser, page, file) }));
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [page, work] = process.argv.slice(2);
  for (const result of await measureLargePicture(page, work)) console.log(JSON.stringify(result));
}
