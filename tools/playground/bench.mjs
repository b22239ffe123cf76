// The playground's speed, for docs/performance.md: Draw of a 1920 x 1080 frame in the
// WebAssembly module (under Node, the engine of chromium) against the native Draw of
// the same frame measured in the same run, and the page's playback rate in chromium and
// in firefox-esr (each where it is installed), and All frames of a 1080p run in chromium
// (bench-export.mjs), the command box at length in each browser (bench-box.mjs), and a
// large picture opened in each browser (bench-picture.mjs).
// Usage: node bench.mjs NATIVE_JSON MODULE PAGE; prints a Markdown section.
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { performance } from 'node:perf_hooks';

import puppeteer from 'puppeteer-core';

import { measureCommandBox } from './bench-box.mjs';
import { measureExport } from './bench-export.mjs';
import { measureLargePicture } from './bench-picture.mjs';
import { browsers } from './browsers.mjs';

const [nativeJson, modulePath, page] = process.argv.slice(2);
const blocks = [2, 4, 16, 64];
const repetitions = Number(process.env.PIXELATE_BENCH_REPETITIONS ?? 21);

const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

// Native medians of real time per Draw, in ms, by block size, from Google Benchmark's JSON.
function nativeMedians() {
  const runs = JSON.parse(readFileSync(nativeJson, 'utf8')).benchmarks;
  const scale = { ns: 1e-6, us: 1e-3, ms: 1 };
  const out = {};
  for (const block of blocks) {
    const run = runs.find((r) => r.run_name === `draw/1920x1080 block ${block}` && r.aggregate_name === 'median');
    out[block] = run ? run.real_time * scale[run.time_unit] : NaN;
  }
  return out;
}

function instantiate() {
  const module = new WebAssembly.Module(readFileSync(modulePath));
  const imports = {};
  for (const i of WebAssembly.Module.imports(module)) (imports[i.module] ??= {})[i.name] = () => 52;
  const exports = new WebAssembly.Instance(module, imports).exports;
  exports._initialize();
  return exports;
}

// Median ms per Draw: the page's host (test card, 1920 x 1080) and the plug-in's entry points.
function wasmMedians() {
  const x = instantiate();
  if (!x.playgroundOpenWindow(1920, 1080) || x.Initialize() !== 1) throw new Error('the module did not start');
  const out = {};
  for (const block of blocks) {
    const text = new TextEncoder().encode(`draw/${block}`);
    const pointer = x.playgroundInput(text.length);
    new Uint8Array(x.memory.buffer).set(text, pointer);
    if (x.Message(pointer) !== 1) throw new Error('Message refused the command');
    for (let n = 0; n < 3; n++) x.Draw();
    const times = [];
    for (let r = 0; r < repetitions; r++) {
      let count = 0;
      const start = performance.now();
      while (performance.now() - start < 50) {
        x.Draw();
        count++;
      }
      times.push((performance.now() - start) / count);
    }
    out[block] = median(times);
  }
  return out;
}

// Median ms per frame the page shows while stepping through draw/64,1 at 1920 x 1080:
// Message and Timer, the repaint, Draw, the RGBA copy and putImageData; and the
// browser's version. Nothing where the browser is not installed.
async function pageFrameMs({ name, ...options }) {
  if (!existsSync(options.executablePath)) return null;
  const browser = await puppeteer.launch({
    ...options,
    headless: true,
    userDataDir: path.join(path.dirname(nativeJson), `${name}-profile`),
  });
  try {
    const tab = await browser.newPage();
    await tab.goto(`file://${path.resolve(page)}`);
    const ms = await tab.evaluate(() => {
      document.getElementById('window-width').value = 1920;
      document.getElementById('window-height').value = 1080;
      document.getElementById('window-apply').click();
      document.getElementById('commands').value = 'draw/64,1';
      document.getElementById('commands').dispatchEvent(new Event('input'));
      const times = [];
      for (let r = 0; r < 11; r++) {
        showFrame(0);
        const start = performance.now();
        for (let i = 0; i < 20; i++) step(1);
        times.push((performance.now() - start) / 20);
      }
      return times.sort((a, b) => a - b)[5];
    });
    return { name, version: (await browser.version()).split('/').pop(), ms };
  } finally {
    await browser.close();
  }
}

const native = nativeMedians();
const wasm = wasmMedians();
const frames = [];
for (const kind of browsers) frames.push(await pageFrameMs(kind));
const exportFrames = Number(process.env.PIXELATE_BENCH_EXPORT_FRAMES ?? 1001);
const exported = await measureExport(page, path.join(path.dirname(nativeJson), 'playground-export'), exportFrames);
const box = await measureCommandBox(page, path.dirname(nativeJson));
const picture = await measureLargePicture(page, path.dirname(nativeJson));
const fixed = (v, digits) => (Number.isFinite(v) ? v.toFixed(digits) : 'n/a');
const rows = blocks.map((b) => `| draw/${b} | ${fixed(native[b], 2)} | ${fixed(wasm[b], 2)} | ${fixed(wasm[b] / native[b], 2)} | ${
  wasm[b] / native[b] <= 3 ? 'yes' : 'no'} |`);
console.log(`
## Browser playground: Draw in WebAssembly

\`Draw\` of a whole 1920 × 1080 frame in \`pixelate-playground.html\`'s module (the plug-in and
the stand-in compiled by clang-14 for wasm32, run by Node ${process.versions.node}, V8
${process.versions.v8}, the engine of chromium) against the native \`Draw\` of
\`libpixelate.so\` (the \`bench\` preset's \`pixelate_bench\`), both measured in this run; medians
of ${repetitions} repetitions of wall time. The goal: WebAssembly within 3 × native.

| command | native ms | wasm ms | wasm ÷ native | within 3 × |
|---|---|---|---|---|
${rows.join('\n')}

The page, headless (software rendering, no GPU), shows a frame of \`draw/64,1\` at 1920 × 1080
(Message and Timer, the repaint, \`Draw\`, the copy to RGBA and \`putImageData\`) in the time
below, against the 60 frames a second of playback at the highest tick rate:

| browser | ms per frame | frames per second at most |
|---|---|---|
${frames.map((f, i) => (f ? `| ${f.name} ${f.version} | ${fixed(f.ms, 1)} | ${Math.floor(1000 / f.ms)} |`
    : `| ${browsers[i].name} | not installed | |`)).join('\n')}

*All frames* of ${exported.frames} frames of \`draw/${exported.frames - 2},1,0,0,959,1079\` on a detailed 1920 × 1080
picture (\`tools/playground/bench-export.mjs\`; the left half pixelated, the right half the
picture, about 2 MB of PNG a frame), saved as a download, with a key pressed every 250 ms:

| frames | seconds | ZIP | renderer (page and worker) | browser process | key answered within | same, page idle |
|---|---|---|---|---|---|---|
| ${exported.frames} | ${exported.seconds} | ${(exported.zipBytes / 2 ** 30).toFixed(2)} GiB | ${
  exported.rendererMiB} MiB | ${exported.browserMiB} MiB | ${exported.keyMaxMs} ms (median ${exported.keyMedianMs}) | ${exported.idleKeyMaxMs} ms |

The memory is the largest resident size sampled every 250 ms from \`/proc\`; the key's
time is from its event's time stamp to its handler, the largest of ${exported.keys}. Saved as a download,
the parts are Blobs that chromium keeps in its browser process until the download is
written (hence its size); saved to a file chosen in the browser's dialog, each part is
written as it comes.

The command box at length (\`tools/playground/bench-box.mjs\`, a page of 1366 × 768). Keys
typed into a box of 10,000 lines (8,571 commands), 25 one at a time and then 25 in a burst
30 ms apart: the time from a key's event to the end of the page's own answer, and to the
next frame painted with the key in the box; the same keys in a bare text box of the same
size and text, for the browser's own share; and the time from the burst's last key until
its plan shows. The page shows a key in a long box first and plans the box after the
paint, once for a burst. The goal: each key painted within 50 ms.

| browser | answered, median | painted, median | painted, largest | in a burst, largest | bare box, median | plan after the burst |
|---|---|---|---|---|---|---|
${box.map((b) => (b.missing ? `| ${b.name} | not installed | | | | | |`
    : `| ${b.name} ${b.version} | ${b.keys.answeredMedian} ms | ${b.keys.paintedMedian} ms | ${b.keys.paintedMax} ms | ${
      b.keys.burstPaintedMax} ms | ${b.bareKeys.paintedMedian} ms | ${b.keys.burstPlannedAfter} ms |`)).join('\n')}

A link of 200,000 commands opened, and one line of 2 MB (\`draw/\` and a million \`1,\`)
pasted: the time until the report's totals show, and the longest time the page could not
answer (the largest gap of a timer asking every 5 ms). Most of that gap is the browser laying
out the text in its text box once, measured beside it in a bare text box of the same size.
The page plans a long box in slices of 10 ms, keeping the last plan shown meanwhile.

| browser | link: totals after | link: longest gap | bare box | line: totals after | line: longest gap | bare box |
|---|---|---|---|---|---|---|
${box.filter((b) => !b.missing).map((b) => `| ${b.name} | ${b.link.refused ? 'the browser refuses an address over 1 MB' : `${b.link.planned} ms`} | ${
  b.link.refused ? '' : `${b.link.longestStall} ms`} | ${b.bareLink} ms | ${b.line.planned} ms | ${b.line.longestStall} ms | ${b.bareLine} ms |`).join('\n')}

A picture of ${picture.find((p) => !p.missing)?.megabytes ?? 'n/a'} MB opened (\`tools/playground/bench-picture.mjs\`: a PNG of
5000 × 2500 pixels of noise, opening in a window of 4096 × 2048), a key pressed every 20 ms
meanwhile: the time until it shows, the longest a key waited for the page (firefox stamps
a key only as it hands it to the page, so its figure reads low there) and the longest gap
of a timer asking every 5 ms. A worker decodes the file and fits the picture to its
window; the page's module then takes both, and the page answers between that and showing
the first frame.

| browser | shown after | key waited at most | longest gap |
|---|---|---|---|
${picture.map((p) => (p.missing ? `| ${p.name} | not installed | | |`
    : `| ${p.name} ${p.version} | ${p.shownAfter} ms | ${p.longestKeyWait} ms | ${p.longestGap} ms |`)).join('\n')}`);
