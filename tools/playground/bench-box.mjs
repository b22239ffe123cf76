// The command box at length, in each browser installed: a key typed into a box of
// 10,000 lines, a link of 200,000 commands opened, and one line of 2 MB pasted.
// For the key: the time from its event to the end of the page's answer (the run
// planned again, the report and the first frame shown), and to the next frame painted.
// For the link and the line: the longest time the page could not answer (a timer that
// asks every 5 ms measures the gaps), the time until the report's totals show, and the
// browser's own time to lay out the same text in a bare text box, for comparison.
// Usage: node bench-box.mjs PAGE WORK_FOLDER; prints a JSON line per browser.
import path from 'node:path';

import { inEachBrowser } from './browsers.mjs';

const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];
const round = (ms) => Math.round(ms);

// 10,000 lines as an author writes them: commands of every kind, some comments.
export const tenThousandLines = Array.from({ length: 10000 }, (_, i) => (i % 7 === 0 ? `# part ${i / 7}`
  : `draw/${(i % 60) + 1},${i % 5},${i % 40},10,${200 + (i % 300)},100`)).join('\n');
export const manyCommands = Array.from({ length: 200000 }, (_, i) => `draw/${(i % 60) + 1},1`).join('\n');
export const longLine = `draw/${'1,'.repeat(1000000)}`;

export async function openPage(browser, page, fragment = '') {
  const tab = await browser.newPage();
  await tab.goto(`file://${path.resolve(page)}${fragment}`);
  await tab.waitForFunction(() => / taken /.test(document.getElementById('summary').textContent));
  return tab;
}

const settled = (tab) => tab.waitForFunction(() => / taken /.test(document.getElementById('summary').textContent),
  { timeout: 300000, polling: 50 });

// Each key's time from its event to the end of the page's own answer to it, and to the
// next frame painted (the key seen in the box), in ms. The second is asked for before the
// page's listener runs, so that it comes before any work the page leaves for later; the
// first is read after it.
function timeKeys() {
  const box = document.getElementById('commands') ?? document.querySelector('textarea');
  box.focus();
  const at = box.value.indexOf('\n', 10);
  box.setSelectionRange(at, at);
  window.keyTimes = [];
  window.addEventListener('input', (e) => {
    const key = [0, 0];
    window.keyTimes.push(key);
    window.lastKeyAt = e.timeStamp;
    box.addEventListener('input', () => { key[0] = performance.now() - e.timeStamp; }, { once: true });
    requestAnimationFrame(() => setTimeout(() => { key[1] = performance.now() - e.timeStamp; }));
  }, { capture: true });
  // The last time the report's totals were written: the plan of the box as it stands.
  new MutationObserver(() => { window.plannedAt = performance.now(); })
    .observe(document.getElementById('summary') ?? document.body, { childList: true, characterData: true, subtree: true });
}

const keyText = (k) => (k % 5 === 4 ? ',' : String(k % 10));

// Keys typed into the box at the end of its first line: one at a time, each once the last
// has been painted; then a burst of keys 30 ms apart, faster than the page's plan, and
// the time from the burst's last key until its plan shows.
async function typing(tab) {
  await tab.evaluate(timeKeys);
  for (let k = 0; k < 25; k++) {
    await tab.keyboard.type(keyText(k));
    await tab.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 20))));
  }
  await tab.evaluate(() => new Promise((resolve) => setTimeout(resolve, 500)));
  const steady = await tab.evaluate(() => window.keyTimes.splice(0));
  await tab.keyboard.type(Array.from({ length: 25 }, (_, k) => keyText(k)).join(''), { delay: 30 });
  await tab.evaluate(() => new Promise((resolve) => setTimeout(resolve, 1500)));
  const burst = await tab.evaluate(() => window.keyTimes.splice(0));
  const plannedAfter = await tab.evaluate(() => (window.plannedAt ?? 0) - window.lastKeyAt);
  const times = (list, i) => list.map((t) => t[i]);
  return {
    answeredMedian: round(median(times(steady, 0))), answeredMax: round(Math.max(...times(steady, 0))),
    paintedMedian: round(median(times(steady, 1))), paintedMax: round(Math.max(...times(steady, 1))),
    burstPaintedMedian: round(median(times(burst, 1))), burstPaintedMax: round(Math.max(...times(burst, 1))),
    burstPlannedAfter: round(plannedAfter), keys: steady.length + burst.length,
  };
}

// The page's box of 10,000 lines, and a bare text box of the same size holding the same
// lines: the browser's own share of a key's time.
async function typingInBoxes(browser, page) {
  const tab = await openPage(browser, page);
  await tab.$eval('#commands', (box, text) => { box.value = text; box.dispatchEvent(new Event('input')); }, tenThousandLines);
  await settled(tab);
  const keys = await typing(tab);
  const size = await tab.$eval('#commands', (box) => [box.clientWidth, box.clientHeight]);
  await tab.close();
  const bare = await browser.newPage();
  await bare.setContent(`<textarea style="width:${size[0]}px;height:${size[1]}px;font:13px monospace"></textarea>`);
  await bare.$eval('textarea', (box, text) => { box.value = text; }, tenThousandLines);
  const bareKeys = await typing(bare);
  await bare.close();
  return { keys, bareKeys: { paintedMedian: bareKeys.paintedMedian, burstPaintedMax: bareKeys.burstPaintedMax } };
}

// The longest gap of a 5 ms timer while the text arrives, and the time to the totals.
async function arriving(browser, page, bring) {
  const tab = await openPage(browser, page);
  await tab.evaluate(() => {
    window.gaps = [];
    let last = performance.now();
    setInterval(() => { const now = performance.now(); window.gaps.push(now - last); last = now; }, 5);
  });
  const start = Date.now();
  await bring(tab);
  await settled(tab);
  const planned = Date.now() - start;
  await tab.evaluate(() => new Promise((resolve) => setTimeout(resolve, 100)));
  const longest = await tab.evaluate(() => Math.max(...window.gaps));
  await tab.close();
  return { planned, longestStall: round(longest) };
}

// The browser's own time to take the text into a bare text box of the same size and lay it out.
async function bareBox(browser, text) {
  const tab = await browser.newPage();
  await tab.setContent('<textarea style="width:336px;height:40px;font:13px monospace"></textarea>');
  const ms = await tab.$eval('textarea', (box, t) => {
    const start = performance.now();
    box.value = t;
    box.getBoundingClientRect();
    return performance.now() - start;
  }, text);
  await tab.close();
  return round(ms);
}

export const measureCommandBox = (page, work) => inEachBrowser(work, 'box', async (browser) => {
  const { keys, bareKeys } = await typingInBoxes(browser, page);
  // Firefox takes no address of over 1 MB: the link cannot be opened there at all.
  const link = await arriving(browser, page, (tab) => tab.evaluate((text) => {
    location.hash = `#commands=${encodeURIComponent(text)}`;
  }, manyCommands)).catch((error) => ({ refused: error.message.slice(0, 80) }));
  const line = await arriving(browser, page, (tab) => tab.$eval('#commands', (box, text) => {
    box.value = text;
    box.dispatchEvent(new Event('input'));
  }, longLine));
  return {
    keys, bareKeys, link, line, bareLink: await bareBox(browser, manyCommands), bareLine: await bareBox(browser, longLine),
  };
});

if (import.meta.url === `file://${process.argv[1]}`) {
  const [page, work] = process.argv.slice(2);
  for (const result of await measureCommandBox(page, work)) console.log(JSON.stringify(result));
}
