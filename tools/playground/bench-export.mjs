// The playground's All frames export at a game's size, in chromium: a detailed
// 1920 x 1080 picture, draw/999,1,0,0,959,1079 (1,001 frames with the 2 held), the archive saved as
// a download. Measures the time from the click to the finished file, the largest
// resident memory of the renderer (page and worker) and of the browser process (which
// holds the Blobs) sampled from /proc, and how long the page takes to answer a key
// pressed every 250 ms throughout (the delay from the key's event time to its handler),
// beside the same with the page idle for 10 s before.
// Usage: node bench-export.mjs PAGE WORK_FOLDER [FRAMES]; prints a JSON line.
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import path from 'node:path';

import puppeteer from 'puppeteer-core';

import { chromium } from './browsers.mjs';
import { encodeRgba } from './tests/png.mjs';

// Gradients, rings and noise: a frame whose right half keeps the picture is a PNG of
// about 2 MB, as a busy game screenshot's.
export function detailedPicture(width, height) {
  const rgba = new Uint8Array(width * height * 4);
  let seed = 12345;
  const noise = () => { seed = (seed * 1103515245 + 12345) >>> 0; return seed >>> 30; };
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const i = (y * width + x) * 4;
      const ring = (Math.hypot(x - width / 2, y - height / 2) >> 3) & 1;
      rgba[i] = ((x * 255) / width + noise()) & 255;
      rgba[i + 1] = ((y * 255) / height + (ring ? 60 : 0) + noise()) & 255;
      rgba[i + 2] = (((x ^ y) & 63) * 4 + noise()) & 255;
      rgba[i + 3] = 255;
    }
  }
  return encodeRgba(width, height, rgba);
}

const kib = (line) => Number(line.trim().split(/\s+/)[1]);  // the number of a /proc status line

// Resident KiB of the browser process and its descendants: the largest renderer,
// the browser itself and the rest (GPU, network, storage) together.
function residentKib(browserPid) {
  const processes = new Map();  // pid -> {parent, rss, renderer}
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const status = readFileSync(`/proc/${entry}/status`, 'utf8');
      const field = (name) => status.split('\n').find((l) => l.startsWith(`${name}:`));
      processes.set(Number(entry), {
        parent: kib(field('PPid')), rss: field('VmRSS') ? kib(field('VmRSS')) : 0,
        renderer: readFileSync(`/proc/${entry}/cmdline`, 'utf8').includes('--type=renderer'),
      });
    } catch { /* gone meanwhile */ }
  }
  const below = (pid) => {
    for (let p = processes.get(pid)?.parent; p; p = processes.get(p)?.parent) if (p === browserPid) return true;
    return false;
  };
  const sums = { renderer: 0, browser: processes.get(browserPid)?.rss ?? 0, other: 0 };
  for (const [pid, p] of processes) {
    if (!below(pid)) continue;
    if (p.renderer) sums.renderer = Math.max(sums.renderer, p.rss);
    else sums.other += p.rss;
  }
  return sums;
}

export async function measureExport(page, work, frames) {
  rmSync(work, { recursive: true, force: true });
  mkdirSync(work, { recursive: true });
  const picture = path.join(work, 'detailed.png');
  writeFileSync(picture, detailedPicture(1920, 1080));
  const downloads = path.join(work, 'downloads');
  mkdirSync(downloads);
  const browser = await puppeteer.launch({
    executablePath: chromium.executablePath,
    args: chromium.args,
    headless: true,
    userDataDir: path.join(work, 'profile'),
    protocolTimeout: 0,
  });
  try {
    const tab = await browser.newPage();
    await tab.goto(`file://${path.resolve(page)}`);
    const session = await tab.createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    await (await tab.$('#file')).uploadFile(picture);
    await tab.waitForFunction(() => document.getElementById('picture-info').textContent.includes('detailed.png'));
    await tab.evaluate((commands) => {
      window.showSaveFilePicker = undefined;  // a download, as in browsers without the picker
      document.getElementById('commands').value = commands;
      document.getElementById('commands').dispatchEvent(new Event('input'));
      window.keyDelays = [];
      document.addEventListener('keydown', (e) => {
        if (e.key === 'Shift') window.keyDelays.push([performance.now() - e.timeStamp, e.timeStamp]);
      });
    }, `draw/${frames - 2},1,0,0,959,1079`);
    const status = await tab.$eval('#status', (e) => e.textContent);
    if (!status.startsWith(`frame 1/${frames} `)) throw new Error(`the run is not ${frames} frames: ${status}`);

    // The same presses with the page idle first: the delays the machine's load alone makes.
    const idleDelays = [];
    for (let n = 0; n < 40; n++) {
      await tab.keyboard.press('Shift');
      await new Promise((resolve) => setTimeout(resolve, 250));
    }
    idleDelays.push(...(await tab.evaluate(() => window.keyDelays.splice(0).map(([delay]) => delay))));

    const pid = browser.process().pid;
    const peak = { renderer: 0, browser: 0, other: 0 };
    // Exports are named after the picture and the first command.
    const zip = path.join(downloads, `detailed-draw-${frames - 2},1,0,0,959,1079-frames.zip`);
    let done = false;
    const sampler = setInterval(() => {
      const now = residentKib(pid);
      for (const key of Object.keys(peak)) peak[key] = Math.max(peak[key], now[key]);
    }, 250);
    const pressDelays = [];
    const presser = (async () => {
      while (!done) {
        const start = performance.now();
        await tab.keyboard.press('Shift');
        pressDelays.push(performance.now() - start);
        await new Promise((resolve) => setTimeout(resolve, 250));
      }
    })();
    const start = performance.now();
    const pageStart = await tab.evaluate(() => performance.now());
    tab.click('#export-frames').catch(() => {});
    for (let n = 1; !existsSync(zip); n++) {
      await new Promise((resolve) => setTimeout(resolve, 100));
      const problem = n % 10 === 0 ? await tab.$eval('#problem', (e) => e.textContent) : '';
      if (problem !== '') throw new Error(problem);
    }
    const seconds = (performance.now() - start) / 1000;
    done = true;
    await presser;
    clearInterval(sampler);
    const keyTimes = await tab.evaluate(() => window.keyDelays);
    const keyDelays = keyTimes.map(([delay]) => delay);
    const slowKeys = keyTimes.filter(([delay]) => delay >= 50).map(([delay, at]) => `${Math.round(delay)} ms at ${
      ((at - pageStart) / 1000).toFixed(1)} s`);
    return {
      frames, seconds: Number(seconds.toFixed(1)), zipBytes: statSync(zip).size,
      rendererMiB: Math.round(peak.renderer / 1024), browserMiB: Math.round(peak.browser / 1024),
      otherMiB: Math.round(peak.other / 1024),
      idleKeyMaxMs: Math.round(Math.max(...idleDelays)), keys: keyDelays.length,
      keyMaxMs: Math.round(Math.max(...keyDelays)),
      keyMedianMs: Math.round([...keyDelays].sort((a, b) => a - b)[keyDelays.length >> 1]),
      pressMaxMs: Math.round(Math.max(...pressDelays)), slowKeys,
    };
  } finally {
    await browser.close();
  }
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [page, work, frames] = process.argv.slice(2);
  console.log(JSON.stringify(await measureExport(page, work, Number(frames ?? 1001))));
}
