// The page's tests' set-up and the helpers their files share. pixelate-playground.html in
// Debian's chromium and firefox-esr, headless, opened from disk and driven with real mouse
// and key events: every frame's canvas pixels must equal, byte for byte, the frames
// pixelate-preview writes for the same picture, size and commands. Every test runs in each
// browser; a browser missing here skips its tests, saying why.
// Environment: PLAYGROUND_HTML, PIXELATE_PREVIEW (the Linux build's program) and
// PLAYGROUND_WORK (a scratch folder; each test file works in its own folder there, named
// after the file and emptied first).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test as nodeTest } from 'node:test';
import { fileURLToPath } from 'node:url';

import puppeteer from 'puppeteer-core';

import { browsers } from '../browsers.mjs';
import { decode, encodeRgba } from './png.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const html = process.env.PLAYGROUND_HTML;
export const preview = process.env.PIXELATE_PREVIEW;
// node --test runs each file in a process of its own, the file its script.
const testFile = path.basename(process.argv[1] ?? '');
export const work = process.env.PLAYGROUND_WORK &&
  path.join(process.env.PLAYGROUND_WORK, testFile.replace(/\.test\.mjs$/, ''));
export const fixtures = path.join(here, '../../preview/tests/fixtures');
export const fuzzPictures = path.join(here, '../../../tests/fuzz/pictures');

// The browser the running test drives, and its name.
export let browser;
export let browserName;

function launch({ name, ...options }) {
  return puppeteer.launch({
    ...options,
    headless: true,
    userDataDir: path.join(work, `profile-${name}`),
    defaultViewport: { width: 1280, height: 800 },
  });
}

// test(name, fn) runs fn once in each browser, as "browser: name"; fn gets node:test's
// context: a test that cannot run in this browser (browserName) calls t.skip(reason) and
// returns, so that it shows as skipped, never as passed. The suites are made once the
// whole file has been read, so that each holds every test; a file that gave none fails,
// so that it cannot drop out unseen.
const tests = [];
export function test(name, fn) {
  tests.push({ name, fn });
}
setImmediate(() => {
  if (tests.length === 0) {
    nodeTest(`${testFile}: its tests`, () => assert.fail(`${testFile} gave no tests`));
    return;
  }
  for (const kind of browsers) {
    const missing = existsSync(kind.executablePath) ? undefined : `${kind.executablePath} is not installed`;
    describe(kind.name, () => {
      before(async () => {
        browserName = kind.name;
        if (!missing) browser = await launch(kind);
      });
      after(async () => {
        await browser?.close();
        browser = undefined;
      });
      for (const { name, fn } of tests) nodeTest(`${kind.name}: ${name}`, { skip: missing }, fn);
    });
  }
});

// A 320 x 180 "screenshot": gradients, stripes, a ring and a half-transparent band,
// so that sampling, block edges and the alpha over white all show.
function writeScreenshot(file) {
  const width = 320;
  const height = 180;
  const rgba = new Uint8Array(width * height * 4);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const i = (y * width + x) * 4;
      const ring = Math.abs(Math.hypot(x - 220, y - 90) - 50) < 4;
      const stripe = ((x + 2 * y) >> 2) % 3 === 0;
      rgba[i] = ring ? 250 : (x * 255 / (width - 1)) | 0;
      rgba[i + 1] = ring ? 200 : stripe ? 30 : (y * 255 / (height - 1)) | 0;
      rgba[i + 2] = ring ? 0 : 255 - ((y * 200 / (height - 1)) | 0);
      rgba[i + 3] = y >= 140 && y < 160 ? 128 : 255;
    }
  }
  writeFileSync(file, encodeRgba(width, height, rgba));
}

before(async () => {
  assert.ok(html && preview && work, 'PLAYGROUND_HTML, PIXELATE_PREVIEW and PLAYGROUND_WORK must be set');
  assert.match(testFile, /\.test\.mjs$/, 'run as a test file by node --test');
  rmSync(work, { recursive: true, force: true });
  mkdirSync(work, { recursive: true });
  writeScreenshot(path.join(work, 'screenshot.png'));
  writeFileSync(path.join(work, 'empty.png'), '');
});

// A page as a first visit finds it, unless kept: the set-up and picture a page before kept
// in this browser are removed before the page's own script runs.
export async function openPage(address = `file://${html}`, { kept = false } = {}) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  // A promise the page lets fail unhandled is an error of the page's too.
  await page.evaluateOnNewDocument(() => {
    window.addEventListener('unhandledrejection', (event) => { throw event.reason; });
  });
  if (!kept) {
    await page.evaluateOnNewDocument(() => {
      try { localStorage.clear(); } catch { /* no storage: nothing kept */ }
      try { indexedDB.deleteDatabase('pixelate-playground'); } catch { /* likewise */ }
    });
  }
  await page.goto(address);
  await page.waitForFunction(() => document.getElementById('status').textContent !== '');
  page.errors = errors;
  return page;
}

// The preview's frames for these arguments, decoded, in order.
export function previewFrames(name, args) {
  const folder = path.join(work, name);
  mkdirSync(folder, { recursive: true });
  execFileSync(preview, ['--quiet', '--animation', 'none', '--sheet', 'none', '--frames', 'frames', ...args],
    { cwd: folder, stdio: ['ignore', 'ignore', 'inherit'] });
  const frames = path.join(folder, 'frames');
  return readdirSync(frames).sort().map((file) => decode(readFileSync(path.join(frames, file))));
}

// The preview's contact sheet for these arguments, as its file's bytes.
export function previewSheet(name, args) {
  const folder = path.join(work, name);
  mkdirSync(folder, { recursive: true });
  execFileSync(preview, ['--quiet', '--animation', 'none', '--sheet', 'sheet.png', ...args],
    { cwd: folder, stdio: ['ignore', 'ignore', 'inherit'] });
  return readFileSync(path.join(folder, 'sheet.png'));
}

export async function canvasRgba(page) {
  const base64 = await page.$eval('#frame', (canvas) => {
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode(...data.subarray(i, i + 0x8000));
    return btoa(text);
  });
  return Buffer.from(base64, 'base64');
}

export function assertSamePixels(actual, expected, what) {
  assert.equal(actual.length, expected.rgba.length, `${what}: size`);
  if (actual.equals(expected.rgba)) return;
  let i = 0;
  while (actual[i] === expected.rgba[i]) i++;
  const pixel = i >> 2;
  assert.fail(`${what}: first difference at (${pixel % expected.width}, ${Math.floor(pixel / expected.width)}): ` +
    `${[...actual.subarray(pixel * 4, pixel * 4 + 4)]} against ${[...expected.rgba.subarray(pixel * 4, pixel * 4 + 4)]}`);
}

// Steps through every frame with the arrow key from the first, checking each.
export async function assertFramesMatch(page, expected) {
  await page.click('header');
  await page.keyboard.press('Home');
  for (let i = 0; i < expected.length; i++) {
    if (i > 0) await page.keyboard.press('ArrowRight');
    const status = await page.$eval('#status', (e) => e.textContent);
    assert.match(status, new RegExp(`^frame ${i + 1}/${expected.length} `), `status at frame ${i + 1}`);
    assertSamePixels(await canvasRgba(page), expected[i], `frame ${i + 1} (${status})`);
  }
  // Back and forth: a frame reached by a jump is the same frame.
  await page.keyboard.press('ArrowLeft');
  assertSamePixels(await canvasRgba(page), expected[expected.length - 2], 'a frame stepped back to');
}

export async function loadPicture(page, file) {
  const input = await page.$('#file');
  await input.uploadFile(file);
  await page.waitForFunction((name) => document.getElementById('picture-info').textContent.includes(name) ||
    document.getElementById('problem').textContent !== '', {}, path.basename(file));
}

export async function replaceText(page, selector, text) {
  await page.click(selector, { clickCount: 3 });
  await page.keyboard.down('Control');
  await page.keyboard.press('a');
  await page.keyboard.up('Control');
  await page.keyboard.press('Backspace');
  await page.keyboard.type(text);
}

// The client position of the middle of window pixel (x, y).
export async function pointAt(page, x, y) {
  const box = await (await page.$('#frame')).boundingBox();
  const width = await page.$eval('#frame', (c) => c.width);
  const scale = box.width / width;
  return { x: box.x + (x + 0.5) * scale, y: box.y + (y + 0.5) * scale, scale };
}

export async function dragBy(page, from, dx, dy) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(from.x + dx, from.y + dy, { steps: 8 });
  await page.mouse.up();
}

export async function warnings(page) {
  return page.$$eval('#report li', (items) => items.map((item) => ({
    text: item.querySelector('code').textContent,
    refused: item.querySelector('.refused')?.textContent ?? null,
    warnings: [...item.querySelectorAll('.warning')].map((w) => w.textContent.replace(/^⚠ /, '')),
  })));
}

// Whether leaving the page now would ask first.
export const leavingWarns = (page) => page.evaluate(() => {
  const event = new Event('beforeunload', { cancelable: true });
  window.dispatchEvent(event);
  return event.defaultPrevented;
});

// The files of a ZIP archive whose files are stored, as the page writes it: name to bytes.
export function unzipStored(archive) {
  const files = new Map();
  for (let at = 0; archive.readUInt32LE(at) === 0x04034b50;) {
    assert.equal(archive.readUInt16LE(at + 8), 0, 'stored');
    const size = archive.readUInt32LE(at + 18);
    const nameLength = archive.readUInt16LE(at + 26);
    const start = at + 30 + nameLength + archive.readUInt16LE(at + 28);
    files.set(archive.toString('utf8', at + 30, at + 30 + nameLength), archive.subarray(start, start + size));
    at = start + size;
  }
  return files;
}

// A folder of its own for what the page downloads, emptied first and kept apart per browser:
// a browser renames a download whose name is taken, so a shared folder would hand one
// browser's file to the other's test.
export async function allowDownloads(page, name) {
  const downloads = path.join(work, `${name}-${browserName}`);
  rmSync(downloads, { recursive: true, force: true });
  mkdirSync(downloads, { recursive: true });
  if (browser.protocol === 'cdp') {
    const session = await page.createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  } else {
    await browser.connection.send('browser.setDownloadBehavior',
      { downloadBehavior: { type: 'allowed', destinationFolder: downloads } });
  }
  return downloads;
}

// The file once its download has ended: firefox makes it empty at the start and fills a
// .part file beside it, chromium a .crdownload file.
export async function downloaded(file) {
  const unfinished = () => !existsSync(file) ||
    readdirSync(path.dirname(file)).some((name) => /\.(part|crdownload)$/.test(name));
  for (let i = 0; i < 200 && unfinished(); i++) await new Promise((resolve) => setTimeout(resolve, 50));
  return readFileSync(file);
}

// A page at the size of a 1366 x 768 screen's page, showing the test card in a 1080p window.
export async function openSmallScreen(width = 1920, height = 1080) {
  const page = await openPage();
  await page.setViewport({ width: 1366, height: 768 });
  await replaceText(page, '#window-width', String(width));
  await replaceText(page, '#window-height', String(height));
  await page.keyboard.press('Enter');
  assert.equal(await page.$eval('#picture-info', (e) => e.textContent), `test card, ${width}×${height}`);
  return page;
}

export const zoomLevel = (page) => page.$eval('#zoom-level', (e) => e.textContent);
export const built = (page) => page.$eval('#built', (e) => e.value);

export async function dragFromTo(page, from, to) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 6 });
  await page.mouse.up();
}

// Clears a field as a person does (select all, delete) and types text a key at a time; the
// field must hold what was typed after every key.
export async function typeInto(page, selector, text) {
  await page.click(selector);
  await page.keyboard.down('Control');
  await page.keyboard.press('a');
  await page.keyboard.up('Control');
  await page.keyboard.press('Backspace');
  for (let i = 1; i <= text.length; i++) {
    await page.keyboard.type(text[i - 1]);
    assert.equal(await page.$eval(selector, (e) => e.value), text.slice(0, i), `${selector} after typing "${text.slice(0, i)}"`);
  }
}

export const boxText = (page) => page.$eval('#commands', (e) => e.value);
export const selectedText = (page) => page.$eval('#commands', (e) => e.value.slice(e.selectionStart, e.selectionEnd));

export async function chord(page, ...keys) {
  for (const key of keys.slice(0, -1)) await page.keyboard.down(key);
  await page.keyboard.press(keys[keys.length - 1]);
  for (const key of keys.slice(0, -1).reverse()) await page.keyboard.up(key);
}
