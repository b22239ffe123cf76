// The documentation's screenshots of the page, taken in Debian's chromium: a laptop's
// page (1366 x 657, what a maximised browser leaves on a 768-pixel screen) and a
// 1920 x 1080 one, over the test card in a 1920 x 1080 window with a region, a sequence
// with a comment, warnings, a refusal and a note.
// Usage: node screenshots.mjs PAGE OUT_FOLDER  (writes playground-1366x657.png and playground-1920x1080.png)
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import puppeteer from 'puppeteer-core';

import { chromium } from './browsers.mjs';

const [page, out] = process.argv.slice(2);
if (!page || !out) {
  console.error('usage: node screenshots.mjs PAGE OUT_FOLDER');
  process.exit(2);
}
const profile = mkdtempSync(path.join(os.tmpdir(), 'pixelate-shots-'));
const browser = await puppeteer.launch({ executablePath: chromium.executablePath, args: chromium.args, headless: true,
  userDataDir: profile });
try {
  for (const [width, height] of [[1366, 657], [1920, 1080]]) {
    const tab = await browser.newPage();
    await tab.setViewport({ width, height });
    const commands = ['# intro: the sign fades in', 'draw/16,1,700,380,1219,699', 'draw/8,1,1800,1000,1999,1099',
      'redraw/4', 'Draw/4', 'draw/32,1,100,100,399,119'].join('\n');
    const setup = `window=1920x1080&commands=${encodeURIComponent(commands)}&hold=2&rate=10&loop=0`;
    await tab.goto(`file://${path.resolve(page)}#${setup}`);
    await tab.waitForFunction(() => document.getElementById('status').textContent !== '');
    await tab.evaluate(() => {
      for (const [id, value] of [['left', '700'], ['top', '380'], ['right', '1219'], ['bottom', '699']]) {
        const field = document.getElementById(id);
        field.value = value;
        field.dispatchEvent(new Event('input'));
      }
    });
    await tab.click('#report li:nth-child(1)');
    for (let i = 0; i < 6; i++) await tab.keyboard.press('ArrowRight');
    await tab.click('header');
    for (let i = 0; i < 6; i++) await tab.keyboard.press('ArrowRight');
    await tab.screenshot({ path: path.join(out, `playground-${width}x${height}.png`) });
    await tab.close();
  }
} finally {
  await browser.close();
  rmSync(profile, { recursive: true, force: true });
}
