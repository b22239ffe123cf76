// pixelate-playground.html in Debian's chromium and firefox-esr, headless, opened from disk
// and driven with real mouse and key events: every frame's canvas pixels must equal, byte
// for byte, the frames pixelate-preview writes for the same picture, size and commands.
// Every test runs in each browser; a browser missing here skips its tests, saying why.
// Environment: PLAYGROUND_HTML, PIXELATE_PREVIEW (the Linux build's program) and
// PLAYGROUND_WORK (a scratch folder, emptied first).
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test as nodeTest } from 'node:test';
import { fileURLToPath } from 'node:url';

import puppeteer from 'puppeteer-core';

import { browsers } from '../browsers.mjs';
import { decode, encodeRgba } from './png.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const html = process.env.PLAYGROUND_HTML;
const preview = process.env.PIXELATE_PREVIEW;
const work = process.env.PLAYGROUND_WORK;
const fixtures = path.join(here, '../../preview/tests/fixtures');
const fuzzPictures = path.join(here, '../../../tests/fuzz/pictures');


// The browser the running test drives, and its name.
let browser;
let browserName;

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
// whole file has been read, so that each holds every test.
const tests = [];
function test(name, fn) {
  tests.push({ name, fn });
}
setImmediate(() => {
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
  rmSync(work, { recursive: true, force: true });
  mkdirSync(work, { recursive: true });
  writeScreenshot(path.join(work, 'screenshot.png'));
  writeFileSync(path.join(work, 'empty.png'), '');
});

// A page as a first visit finds it, unless kept: the set-up and picture a page before kept
// in this browser are removed before the page's own script runs.
async function openPage(address = `file://${html}`, { kept = false } = {}) {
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
function previewFrames(name, args) {
  const folder = path.join(work, name);
  mkdirSync(folder, { recursive: true });
  execFileSync(preview, ['--quiet', '--animation', 'none', '--sheet', 'none', '--frames', 'frames', ...args],
    { cwd: folder, stdio: ['ignore', 'ignore', 'inherit'] });
  const frames = path.join(folder, 'frames');
  return readdirSync(frames).sort().map((file) => decode(readFileSync(path.join(frames, file))));
}

// The preview's contact sheet for these arguments, as its file's bytes.
function previewSheet(name, args) {
  const folder = path.join(work, name);
  mkdirSync(folder, { recursive: true });
  execFileSync(preview, ['--quiet', '--animation', 'none', '--sheet', 'sheet.png', ...args],
    { cwd: folder, stdio: ['ignore', 'ignore', 'inherit'] });
  return readFileSync(path.join(folder, 'sheet.png'));
}

async function canvasRgba(page) {
  const base64 = await page.$eval('#frame', (canvas) => {
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode(...data.subarray(i, i + 0x8000));
    return btoa(text);
  });
  return Buffer.from(base64, 'base64');
}

function assertSamePixels(actual, expected, what) {
  assert.equal(actual.length, expected.rgba.length, `${what}: size`);
  if (actual.equals(expected.rgba)) return;
  let i = 0;
  while (actual[i] === expected.rgba[i]) i++;
  const pixel = i >> 2;
  assert.fail(`${what}: first difference at (${pixel % expected.width}, ${Math.floor(pixel / expected.width)}): ` +
    `${[...actual.subarray(pixel * 4, pixel * 4 + 4)]} against ${[...expected.rgba.subarray(pixel * 4, pixel * 4 + 4)]}`);
}

// Steps through every frame with the arrow key from the first, checking each.
async function assertFramesMatch(page, expected) {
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

async function loadPicture(page, file) {
  const input = await page.$('#file');
  await input.uploadFile(file);
  await page.waitForFunction((name) => document.getElementById('picture-info').textContent.includes(name) ||
    document.getElementById('problem').textContent !== '', {}, path.basename(file));
}

async function replaceText(page, selector, text) {
  await page.click(selector, { clickCount: 3 });
  await page.keyboard.down('Control');
  await page.keyboard.press('a');
  await page.keyboard.up('Control');
  await page.keyboard.press('Backspace');
  await page.keyboard.type(text);
}

// The client position of the middle of window pixel (x, y).
async function pointAt(page, x, y) {
  const box = await (await page.$('#frame')).boundingBox();
  const width = await page.$eval('#frame', (c) => c.width);
  const scale = box.width / width;
  return { x: box.x + (x + 0.5) * scale, y: box.y + (y + 0.5) * scale, scale };
}

async function dragBy(page, from, dx, dy) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(from.x + dx, from.y + dy, { steps: 8 });
  await page.mouse.up();
}

async function warnings(page) {
  return page.$$eval('#report li', (items) => items.map((item) => ({
    text: item.querySelector('code').textContent,
    refused: item.querySelector('.refused')?.textContent ?? null,
    warnings: [...item.querySelectorAll('.warning')].map((w) => w.textContent.replace(/^⚠ /, '')),
  })));
}

// Whether leaving the page now would ask first.
const leavingWarns = (page) => page.evaluate(() => {
  const event = new Event('beforeunload', { cancelable: true });
  window.dispatchEvent(event);
  return event.defaultPrevented;
});

test('a dragged and adjusted region builds the command, and its frames are the preview\'s', async () => {
  const page = await openPage();
  const screenshot = path.join(work, 'screenshot.png');
  await loadPicture(page, screenshot);
  assert.match(await page.$eval('#picture-info', (e) => e.textContent), /screenshot\.png, 320×180/);

  const from = await pointAt(page, 100, 50);
  const to = await pointAt(page, 219, 139);
  await dragBy(page, from, to.x - from.x, to.y - from.y);
  assert.equal(await page.$eval('#built', (e) => e.value), 'draw/16,1,100,50,219,139');

  // The bottom-right handle, 20 pixels right and 10 down; then the whole box 5 left.
  const handle = await (await page.$('.handle[data-edge=se]')).boundingBox();
  await dragBy(page, { x: handle.x + handle.width / 2, y: handle.y + handle.height / 2 }, 20 * from.scale, 10 * from.scale);
  assert.equal(await page.$eval('#built', (e) => e.value), 'draw/16,1,100,50,239,149');
  const inside = await pointAt(page, 150, 100);
  await dragBy(page, inside, -5 * from.scale, 0);
  assert.equal(await page.$eval('#built', (e) => e.value), 'draw/16,1,95,50,234,149');
  assert.equal(await page.$eval('#box-label', (e) => e.textContent), '95,50 – 234,149 (140×100)');

  await replaceText(page, '#start-block', '9');
  assert.equal(await page.$eval('#built', (e) => e.value), 'draw/9,1,95,50,234,149');
  // Copied and pasted as a person would, into the commands.
  await page.click('#copy');
  assert.equal(await page.$eval('#copy', (e) => e.textContent), 'Copied');
  await replaceText(page, '#commands', '');
  await page.keyboard.down('Control');
  await page.keyboard.press('v');
  await page.keyboard.up('Control');
  assert.equal(await page.$eval('#commands', (e) => e.value), 'draw/9,1,95,50,234,149');

  await assertFramesMatch(page, previewFrames('dragged', ['--picture', screenshot, 'draw/9,1,95,50,234,149']));
  await page.click('header');
  await page.keyboard.press('Home');
  for (let i = 0; i < 4; i++) await page.keyboard.press('ArrowRight');
  await page.screenshot({ path: path.join(work, `playground-${browserName}.png`) });
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a typed sequence on the test card at a typed window size gives the preview\'s frames', async () => {
  const page = await openPage();
  await replaceText(page, '#window-width', '333');
  await replaceText(page, '#window-height', '187');
  await page.keyboard.press('Enter');
  assert.equal(await page.$eval('#picture-info', (e) => e.textContent), 'test card, 333×187');
  const commands = ['draw/7,1', 'draw/5,9,10,20,200,150', 'draw/3,-1', 'draw/2,1,-40,-30,100,90'];
  await replaceText(page, '#commands', commands.join('\n'));
  await page.$eval('#held', (e) => { e.value = '1'; e.dispatchEvent(new Event('input')); });
  const expected = previewFrames('sequence', ['--size', '333x187', '--hold', '1', ...commands]);
  await assertFramesMatch(page, expected);

  // Its contact sheet: regions outlined, blocks below 1 and held frames labelled, as the preview's.
  const downloads = await allowDownloads(page, 'sequence-downloads');
  await page.click('#export-sheet');
  assert.ok((await downloaded(path.join(downloads, 'test-card-draw-7,1-sheet.png')))
    .equals(previewSheet('sequence-sheet', ['--size', '333x187', '--hold', '1', ...commands])), 'the sheet');

  // Played from the first frame at 60 ticks a second, it stops on the last.
  await replaceText(page, '#rate', '60');
  await page.click('header');
  await page.keyboard.press('Home');
  await page.keyboard.press(' ');
  await page.waitForFunction(() => document.getElementById('play').textContent === 'Play', { timeout: 10000 });
  assert.match(await page.$eval('#status', (e) => e.textContent), new RegExp(`^frame ${expected.length}/${expected.length} `));
  assertSamePixels(await canvasRgba(page), expected[expected.length - 1], 'the frame play stopped on');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a picture at another window size is scaled to cover it and centred, as the preview does', async () => {
  const screenshot = path.join(work, 'screenshot.png');
  const page = await openPage();
  await loadPicture(page, screenshot);
  await replaceText(page, '#window-width', '200');
  await replaceText(page, '#window-height', '200');
  await page.click('#window-apply');
  assert.match(await page.$eval('#picture-info', (e) => e.textContent), /scaled to cover the 200×200 window/);
  await replaceText(page, '#commands', 'draw/6,2,10,10,150,120');
  await assertFramesMatch(page, previewFrames('covered', ['--size', '200x200', '--picture', screenshot,
    'draw/6,2,10,10,150,120']));
  await page.close();
});

test('a picture over 4096 on a side opens in a window of 4096, its shape kept, with the preview\'s frames', async () => {
  const wide = path.join(fixtures, 'wide.png');
  const page = await openPage();
  await loadPicture(page, wide);
  assert.equal(await page.$eval('#picture-info', (e) => e.textContent),
    'wide.png, 16384×4, scaled to cover the 4096×1 window and centred');
  await replaceText(page, '#commands', 'draw/3,1');
  await assertFramesMatch(page, previewFrames('wide', ['--size', '4096x1', '--picture', wide, 'draw/3,1']));
  // The picture's size as a window is the largest window of its shape.
  await page.click('#window-picture');
  assert.equal(await page.$eval('#frame', (c) => `${c.width}x${c.height}`), '4096x1');
  assert.equal(await page.$eval('#problem', (e) => e.textContent), '');
  assert.deepEqual(page.errors, []);
  await page.close();
});

// What the preview says about commands on standard error: 'warning' or 'refusal' lines, by text.
function previewSays(commands) {
  const run = spawnSync(preview, ['--quiet', '--animation', 'none', '--sheet', 'none', ...commands],
    { cwd: work, encoding: 'utf8' });
  const lines = run.stderr.split('\n').filter((line) => line !== '');
  return lines.map((line) => {
    const warning = line.match(/^pixelate-preview: warning: '(.*?)': (.*)$/);
    if (warning) return { kind: 'warning', text: warning[1], says: warning[2] };
    const refusal = line.match(/^pixelate-preview: Message did not take '(.*?)': (.*)$/);
    assert.ok(refusal, `an unexpected line from the preview: ${line}`);
    return { kind: 'refusal', text: refusal[1], says: refusal[2] };
  });
}

test('texts that do not do what they look like get the preview\'s warnings, refused ones its reason', async () => {
  const page = await openPage();
  const taken = ['draw/16;1', 'draw/4,1,5000,5000,5100,5100', 'draw/0,2', 'draw/700,1', 'draw/8px,1,0,0,99,99'];
  const refused = ['draw/1,2,3', 'hello', 'draw 4'];
  await replaceText(page, '#commands', [...taken, ...refused].join('\n'));
  const shown = await warnings(page);

  const expected = previewSays(taken);
  // Once about each taken text, twice about draw/700,1: left unchanged past block 480, one flat block from 321 to 480.
  assert.equal(expected.length, 6, 'the preview\'s warnings');
  for (const text of taken) {
    const item = shown.find((s) => s.text === text);
    assert.equal(item.refused, null, text);
    assert.deepEqual(item.warnings, expected.filter((e) => e.text === text).map((e) => e.says), text);
  }
  for (const text of refused) {
    const [says] = previewSays([text]);
    assert.equal(says.kind, 'refusal', text);
    assert.equal(shown.find((s) => s.text === text).refused, ` — Message does not take it: ${says.says}. It is left out.`);
  }
  // The refused texts are left out of the run: walks of 1, 4, 3, 700 and 8 block sizes, 2 held frames each.
  assert.match(await page.$eval('#status', (e) => e.textContent), /^frame 1\/726 /);
  await page.close();
});

test('the command box\'s warnings and refusals export as pixelate-preview --check prints them', async () => {
  const page = await openPage();
  await replaceText(page, '#window-width', '64');
  await replaceText(page, '#window-height', '48');
  await page.keyboard.press('Enter');
  const text = 'draw/16,1\n\nredraw/4\ndraw/16,1,100,50,299\n   \n\tdraw/8px,1,0,0,99,49\ndraw/100,1\nhello';
  await page.$eval('#commands', (e, value) => { e.value = value; e.dispatchEvent(new Event('input')); }, text);
  const downloads = await allowDownloads(page, 'check-downloads');
  await page.click('#export-check');
  const exported = (await downloadedCheck(downloads)).toString('utf8');

  const folder = path.join(work, 'check');
  mkdirSync(folder, { recursive: true });
  writeFileSync(path.join(folder, 'commands'), text);
  const run = spawnSync(preview, ['--check', '--size', '64x48', 'commands'], { cwd: folder, encoding: 'utf8' });
  assert.equal(run.status, 1, 'two texts are refused');
  assert.equal(exported, run.stdout);
  assert.match(exported, /^commands:3:1: warning: the library skips 're' before "draw"$/m);
  assert.match(exported, /^commands:6:8: warning: the library ignores 'px' after a number$/m);
  assert.match(exported, /^commands:8:1: error: refused: it has no "draw"$/m);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a zero byte in a line ends that text with the note --check gives; the lines after it are planned', async () => {
  const page = await openPage(`file://${html}#commands=draw%2F4%0A%00x%0Adraw%2F8%2C1%0Adraw%2F3`);
  const text = 'draw/4\n\0x\ndraw/8,1\ndraw/3';
  await page.waitForFunction((text) => document.getElementById('commands').value === text, {}, text);
  const shown = await warnings(page);
  const note = 'the text ends at this zero byte: the library never sees the rest';
  assert.deepEqual(shown.map((s) => s.text), ['draw/4', '\0x', 'draw/8,1', 'draw/3']);
  assert.deepEqual(shown[1].warnings, [note]);
  assert.notEqual(shown[1].refused, null);

  const downloads = await allowDownloads(page, 'zero-byte-downloads');
  await page.click('#export-check');
  const exported = (await downloadedCheck(downloads)).toString('utf8');
  const folder = path.join(work, 'zero-byte');
  mkdirSync(folder, { recursive: true });
  writeFileSync(path.join(folder, 'commands'), text);
  const run = spawnSync(preview, ['--check', 'commands'], { cwd: folder, encoding: 'utf8' });
  assert.equal(exported, run.stdout);
  assert.match(exported, new RegExp(`^commands:2:1: warning: ${note}$`, 'm'));
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a file that is not a usable picture, or a window size out of range, changes nothing and says why', async () => {
  const page = await openPage();
  // The picker offers the kit's formats, from its table.
  assert.equal(await page.$eval('#file', (e) => e.accept), 'image/png,image/jpeg,image/bmp,image/gif,.tga');
  await loadPicture(page, path.join(fixtures, 'picture.png'));
  const info = await page.$eval('#picture-info', (e) => e.textContent);
  const before = await canvasRgba(page);
  const cases = [
    ['not-a-picture.txt', 'cannot read the picture: the file is not a PNG, JPEG, BMP, GIF or TGA picture'],
    ['broken.png', 'cannot decode the picture: the file ends early: it may be cut short'],
    ['damaged.png', 'cannot decode the picture: the PNG file is damaged: its picture data is invalid'],
    ['twelve-bit.jpg', 'cannot read the picture: it is a JPEG of 12 bits per sample, which the decoder does not read'],
    ['side-past-16384.png', 'the picture is 16385x8: the largest is 16384 on a side and 33554432 pixels in all'],
    // The decoders' limits are the preview's: a chunk longer than the file, headers of
    // 2^31 rows, tables stb overruns.
    ['png-idat-length-lies.png', 'cannot decode the picture: the file ends early: it may be cut short'],
    ['bmp-rows-2-31.bmp', 'the picture is 1x2147483648: the largest is 16384 on a side'],
    ['regression-jpeg-huffman-table-past-256.jpg',
      'cannot decode the picture: corrupt JPEG: a Huffman table of more than 256 codes'],
  ];
  for (const [file, message] of cases) {
    const folder = file.startsWith('png-') || file.startsWith('bmp-') || file.startsWith('regression-')
      ? fuzzPictures : fixtures;
    await loadPicture(page, path.join(folder, file));
    const problem = await page.$eval('#problem', (e) => e.textContent);
    assert.ok(problem.startsWith(`${file}: ${message}`), `${file}: ${problem}`);
    assert.equal(await page.$eval('#picture-info', (e) => e.textContent), info, file);
    assert.ok((await canvasRgba(page)).equals(before), `${file}: the frame changed`);
    await page.$eval('#problem', (e) => { e.textContent = ''; });
  }
  await loadPicture(page, path.join(work, 'empty.png'));
  assert.equal(await page.$eval('#problem', (e) => e.textContent), 'empty.png: the file is empty.');
  for (const side of ['0', '4097', '12.5']) {
    await replaceText(page, '#window-width', side);
    await page.click('#window-apply');
    assert.equal(await page.$eval('#problem', (e) => e.textContent),
      'Each side of the window must be a whole number from 1 to 4096.', side);
    assert.equal(await page.$eval('#frame', (c) => `${c.width}x${c.height}`), '16x8', side);
  }
  // Back to the test card, at the picture's window size.
  await page.click('#card');
  assert.equal(await page.$eval('#picture-info', (e) => e.textContent), 'test card, 16×8');
  assertSamePixels(await canvasRgba(page), previewFrames('card', ['--size', '16x8', 'draw/16,1'])[0], 'the card');
  assert.deepEqual(page.errors, []);
  await page.close();
});

// The files of a ZIP archive whose files are stored, as the page writes it: name to bytes.
function unzipStored(archive) {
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
async function allowDownloads(page, name) {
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
async function downloaded(file) {
  const unfinished = () => !existsSync(file) ||
    readdirSync(path.dirname(file)).some((name) => /\.(part|crdownload)$/.test(name));
  for (let i = 0; i < 200 && unfinished(); i++) await new Promise((resolve) => setTimeout(resolve, 50));
  return readFileSync(file);
}

// The warnings export downloaded into folder, whatever the project names it.
async function downloadedCheck(folder) {
  for (let i = 0; i < 200 && !readdirSync(folder).some((name) => name.endsWith('-check.txt')); i++) {
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return downloaded(path.join(folder, readdirSync(folder).find((name) => name.endsWith('-check.txt'))));
}

test('exported frames and the contact sheet are the preview\'s PNG files, byte for byte', async () => {
  const page = await openPage();
  const downloads = await allowDownloads(page, 'downloads');
  await replaceText(page, '#commands', 'draw/12,3');
  await page.click('header');
  await page.keyboard.press('ArrowRight');
  previewFrames('export', ['draw/12,3']);
  const reference = (name) => readFileSync(path.join(work, 'export', 'frames', name));

  // Each export is named after the picture and the first command.
  await page.click('#export-frame');
  assert.ok((await downloaded(path.join(downloads, 'test-card-draw-12,3-frame-0002.png'))).equals(reference('frame-0002.png')));
  await page.click('#export-check');
  await downloaded(path.join(downloads, 'test-card-draw-12,3-check.txt'));

  await page.evaluate(() => { window.showSaveFilePicker = undefined; });  // a download, as where no picker is offered
  await page.click('#export-frames');
  // Named after the picture and the first command.
  const archive = await downloaded(path.join(downloads, 'test-card-draw-12,3-frames.zip'));
  const files = unzipStored(archive);
  // Dated today, as the browser's clock says (the archive's first local header).
  const today = await page.evaluate(() => { const d = new Date(); return [d.getFullYear(), d.getMonth() + 1, d.getDate()]; });
  const date = archive.readUInt16LE(12);
  assert.deepEqual([(date >> 9) + 1980, (date >> 5) & 15, date & 31], today, 'the frames\' date');
  const names = readdirSync(path.join(work, 'export', 'frames')).sort();
  assert.deepEqual([...files.keys()], names);
  for (const name of names) assert.ok(files.get(name).equals(reference(name)), name);
  assert.match(await page.$eval('#status', (e) => e.textContent), /^frame 2\/12 /, 'the frame shown before');

  await page.click('#export-sheet');
  const sheet = await downloaded(path.join(downloads, 'test-card-draw-12,3-sheet.png'));
  assert.ok(sheet.equals(previewSheet('export-sheet', ['draw/12,3'])), 'the sheet is the preview\'s, byte for byte');
  assert.match(await page.$eval('#status', (e) => e.textContent), /^frame 2\/12 /, 'the frame shown before the sheet');
  await page.close();
});

// ---- The view: zoom, panning, the sidebar on a small screen, and links ----------------------

// A page at the size of a 1366 x 768 screen's page, showing the test card in a 1080p window.
async function openSmallScreen(width = 1920, height = 1080) {
  const page = await openPage();
  await page.setViewport({ width: 1366, height: 768 });
  await replaceText(page, '#window-width', String(width));
  await replaceText(page, '#window-height', String(height));
  await page.keyboard.press('Enter');
  assert.equal(await page.$eval('#picture-info', (e) => e.textContent), `test card, ${width}×${height}`);
  return page;
}

const zoomLevel = (page) => page.$eval('#zoom-level', (e) => e.textContent);
const built = (page) => page.$eval('#built', (e) => e.value);

// The first window pixel from n on along one axis that a whole client coordinate falls
// inside, as shown now (at scales below 1 some pixels are narrower than a client pixel
// and none does), with that coordinate: [pixel, coordinate].
async function wholePixel(page, axis, n) {
  const box = await (await page.$('#frame')).boundingBox();
  const size = await page.$eval('#frame', (c) => c.width);
  const scale = box.width / size;
  const origin = axis === 'x' ? box.x : box.y;
  for (;; n++) {
    const at = Math.round(origin + (n + 0.5) * scale);
    if (at > origin + n * scale + 0.05 && at < origin + (n + 1) * scale - 0.05) return [n, at];
  }
}

async function dragFromTo(page, from, to) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 6 });
  await page.mouse.up();
}

// Whether a client point lies inside the stage's visible part.
async function inStage(page, point) {
  return page.$eval('#stage', (stage, point) => {
    const inner = stage.getBoundingClientRect();
    const x = point.x - inner.left - stage.clientLeft;
    const y = point.y - inner.top - stage.clientTop;
    return x >= 0 && y >= 0 && x < stage.clientWidth && y < stage.clientHeight;
  }, point);
}

async function wheelUntil(page, deltaY, level) {
  for (let i = 0; i < 12 && (await zoomLevel(page)) !== level; i++) {
    const before = await zoomLevel(page);
    await page.mouse.wheel({ deltaY });
    await page.waitForFunction((before) => document.getElementById('zoom-level').textContent !== before, {}, before);
  }
  assert.equal(await zoomLevel(page), level);
}

test('zoom: fit, 1:1, 2:1, 4:1 and the wheel; at 2:1 every pixel of a 1080p window is reached and blocks of 2 show', async () => {
  const page = await openSmallScreen();
  assert.equal(await zoomLevel(page), '49.6%', 'fit');
  for (const [button, level] of [['#zoom-1', '1:1'], ['#zoom-4', '4:1'], ['#zoom-2', '2:1'], ['#zoom-fit', '49.6%']]) {
    await page.click(button);
    assert.equal(await zoomLevel(page), level, button);
    assert.equal(await page.$eval('#frame', (c) => c.getBoundingClientRect().width / c.width),
      level === '49.6%' ? 952 / 1920 : Number(level.split(':')[0]), button);
    assert.equal(await page.$eval(`${button}`, (e) => e.getAttribute('aria-pressed')), 'true', button);
  }

  // At fit a region is exactly the pixels under the pointer, wherever a pixel has a whole client point.
  const [[left, fromX], [top, fromY], [right, toX], [bottom, toY]] = await Promise.all([
    wholePixel(page, 'x', 401), wholePixel(page, 'y', 301), wholePixel(page, 'x', 1201), wholePixel(page, 'y', 801)]);
  await dragFromTo(page, { x: fromX, y: fromY }, { x: toX, y: toY });
  assert.equal(await built(page), `draw/16,1,${left},${top},${right},${bottom}`, 'dragged at fit');

  // The wheel zooms at the pointer: the pixel under it stays under it (within a pixel of
  // where the pointer was at fit) while the stage can scroll that far, to 2:1 and back.
  const target = await pointAt(page, 1101, 601);
  await page.mouse.move(target.x, target.y);
  await wheelUntil(page, -100, '2:1');
  const again = await pointAt(page, 1101, 601);
  assert.ok(Math.abs(again.x - target.x) <= 2 && Math.abs(again.y - target.y) <= 2, 'the pixel stayed under the pointer');
  // At 2:1 odd coordinates are reached too (the region drawn at fit cleared first, as a
  // press inside it would move it).
  await page.click('#whole');
  await dragFromTo(page, again, await pointAt(page, 1201, 701));
  assert.equal(await built(page), 'draw/16,1,1101,601,1201,701', 'dragged at 2:1');
  const box = await (await page.$('#box')).boundingBox();
  const shownAt = await (await page.$('#frame')).boundingBox();
  assert.deepEqual([box.x - shownAt.x, box.y - shownAt.y, box.width, box.height], [2202, 1202, 202, 202], 'the box on the pixels');

  // Blocks of 2 are squares of 4 x 4 screen pixels: the canvas is scaled by nearest neighbour.
  await replaceText(page, '#commands', 'draw/2');
  await page.click('#whole');
  const canvas = await canvasRgba(page);
  const frame = await (await page.$('#frame')).boundingBox();
  assert.ok(Number.isInteger(frame.x) && Number.isInteger(frame.y), 'the frame stands on whole screen pixels');
  const clip = { x: frame.x + 1100 * 2, y: frame.y + 600 * 2, width: 64, height: 48 };
  assert.ok(await inStage(page, clip) && await inStage(page, { x: clip.x + clip.width, y: clip.y + clip.height }));
  const shot = decode(Buffer.from(await page.screenshot({ clip, encoding: 'binary' })));
  for (let y = 0; y < clip.height; y++) {
    for (let x = 0; x < clip.width; x++) {
      const px = Math.floor((clip.x + x - frame.x) / 2);
      const py = Math.floor((clip.y + y - frame.y) / 2);
      const want = canvas.subarray((py * 1920 + px) * 4, (py * 1920 + px) * 4 + 3);
      const got = shot.rgba.subarray((y * shot.width + x) * 4, (y * shot.width + x) * 4 + 3);
      assert.ok(got.every((v, k) => Math.abs(v - want[k]) <= 2), `screen (${x}, ${y}) shows ${[...got]}, pixel (${px}, ${py}) is ${[...want]}`);
    }
  }
  for (let y = 600; y < 624; y += 2) {
    for (let x = 1100; x < 1132; x += 2) {
      const at = (dx, dy) => canvas.readUInt32LE(((y + dy) * 1920 + x + dx) * 4);
      assert.ok(at(0, 0) === at(1, 0) && at(0, 0) === at(0, 1) && at(0, 0) === at(1, 1), `a block of 2 at (${x}, ${y})`);
    }
  }

  // Panned with the middle button to the far corner, the last pixel is reached; back, the first.
  // Each drag stays inside the stage (some drivers refuse moves outside the page).
  const stageBox = await (await page.$('#stage')).boundingBox();
  const near = { x: stageBox.x + 40, y: stageBox.y + 40 };
  const far = { x: stageBox.x + stageBox.width - 40, y: stageBox.y + stageBox.height - 40 };
  const panTo = async (end) => {
    const [from, to] = end === 'far' ? [far, near] : [near, far];
    for (let i = 0; i < 8; i++) {
      await page.mouse.move(from.x, from.y);
      await page.mouse.down({ button: 'middle' });
      await page.mouse.move(to.x, to.y, { steps: 4 });
      await page.mouse.up({ button: 'middle' });
    }
  };
  await panTo('far');
  const last = await pointAt(page, 1919, 1079);
  assert.ok(await inStage(page, last), 'the last pixel is on the stage');
  await dragFromTo(page, await pointAt(page, 1910, 1070), { x: last.x + 3, y: last.y + 3 });
  assert.equal(await built(page), 'draw/16,1,1910,1070,1919,1079', 'the last pixel');
  await panTo('near');
  const first = await pointAt(page, 0, 0);
  assert.ok(await inStage(page, first), 'the first pixel is on the stage');
  await dragFromTo(page, first, await pointAt(page, 3, 2));
  assert.equal(await built(page), 'draw/16,1,0,0,3,2', 'the first pixel');

  await wheelUntil(page, 100, '49.6%');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('at 1366×768 the region fields, the warnings and the export buttons stay in view while a region is dragged', async () => {
  const page = await openSmallScreen();
  await replaceText(page, '#commands', ['draw/16;1', 'draw/4,1,5000,5000,5100,5100', 'draw/0,2', 'draw/700,1',
    'draw/8px,1,0,0,99,99'].join('\n'));
  // Each element is inside the window and is what the pointer would find at its middle.
  const shown = (selectors) => page.evaluate((selectors) => selectors.filter((selector) => {
    const element = document.querySelector(selector);
    const box = element.getBoundingClientRect();
    const onTop = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
    const report = document.getElementById('report').getBoundingClientRect();
    const inReport = !element.closest('#report') || (box.top >= report.top && box.bottom <= report.bottom);
    return !(box.top >= 0 && box.bottom <= innerHeight && box.width > 0 && inReport &&
      (onTop === element || element.contains(onTop)));
  }), selectors);
  const controls = ['#left', '#bottom', '#start-block', '#built', '#use', '#commands', '#report .warning',
    '#export-frame', '#export-frames', '#export-sheet', '#export-check', '#copy-link'];

  const from = await pointAt(page, 200, 200);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(from.x + 150, from.y + 100, { steps: 4 });
  assert.match(await built(page), /^draw\/16,1,\d+,\d+,\d+,\d+$/);
  assert.deepEqual(await shown(controls), [], 'hidden while the region is dragged');
  await page.mouse.up();
  assert.equal(await page.$eval('aside', (a) => a.scrollHeight - a.clientHeight), 0, 'the sidebar does not scroll');

  // The warnings scroll in their own list; a folded section gives its room to them.
  const reportHeight = () => page.$eval('#report', (r) => r.clientHeight);
  const before = await reportHeight();
  await page.click('aside section h2');
  assert.ok(await reportHeight() > before, 'the report took the room');
  assert.deepEqual(await shown(['#left', '#report .warning', '#export-sheet']), [], 'with a section folded');
  await page.click('aside section h2');
  assert.equal(await page.$eval('#window-width', (e) => e.offsetHeight > 0), true, 'unfolded');
  // The headings stay headings to a screen reader: a button in each folds its section,
  // from the keyboard too.
  assert.deepEqual(await page.$$eval('aside section h2', (list) => list.map((h) => h.getAttribute('role'))),
    [null, null, null, null]);
  const expanded = () => page.$eval('aside section h2 button', (b) => b.getAttribute('aria-expanded'));
  await page.focus('aside section h2 button');
  await page.keyboard.press('Enter');
  assert.equal(await expanded(), 'false');
  await page.keyboard.press(' ');
  assert.equal(await expanded(), 'true');
  await page.close();
});

test('a drag may start in the margin around the picture; a click, or a press that barely moves, keeps the region', async () => {
  const page = await openSmallScreen(320, 180);
  assert.equal(await zoomLevel(page), '2:1');
  const frame = await (await page.$('#frame')).boundingBox();
  await dragFromTo(page, { x: frame.x - 5, y: frame.y - 6 }, await pointAt(page, 40, 30));
  assert.equal(await built(page), 'draw/16,1,0,0,40,30', 'from the top left margin');
  await dragFromTo(page, { x: frame.x + frame.width + 6, y: frame.y + frame.height + 5 }, await pointAt(page, 300, 170));
  assert.equal(await built(page), 'draw/16,1,300,170,319,179', 'from the bottom right margin');
  await dragFromTo(page, { x: frame.x - 4, y: frame.y + 20.5 }, { x: frame.x + frame.width + 4, y: frame.y + 40.5 });
  assert.equal(await built(page), 'draw/16,1,0,10,319,20', 'across the picture, margin to margin');

  for (const [what, at, dx, dy] of [['a click on the picture', [100, 100], 0, 0], ['a click in the margin', [-1, -1], 0, 0],
    ['a press that moves one pixel', [150, 60], 1, 1], ['a click on the region', [200, 15], 0, 0]]) {
    const p = at[0] < 0 ? { x: frame.x - 4, y: frame.y - 4 } : await pointAt(page, at[0], at[1]);
    await page.mouse.move(p.x, p.y);
    await page.mouse.down();
    if (dx || dy) await page.mouse.move(p.x + dx, p.y + dy);
    await page.mouse.up();
    assert.equal(await built(page), 'draw/16,1,0,10,319,20', what);
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('Copy link carries the window size, the commands and the held frames; the picture stays the opener\'s own', async () => {
  const page = await openSmallScreen(333, 187);
  const commands = ['draw/5,9,10,20,200,150', 'draw/3;1 #top & more=100%', 'draw 4', '', 'draw/2,1,-40,-30,100,90'].join('\n');
  await page.$eval('#commands', (e, text) => { e.value = text; e.dispatchEvent(new Event('input')); }, commands);
  await page.$eval('#held', (e) => { e.value = '1'; e.dispatchEvent(new Event('input')); });
  await page.click('header');
  await page.keyboard.press('ArrowRight');
  await page.click('#copy-link');
  assert.equal(await page.$eval('#copy-link', (e) => e.textContent), 'Copied');
  const link = await page.$eval('#link', (e) => e.value);
  assert.ok(link.startsWith(`file://${html}#window=333x187&commands=draw%2F5%2C9%2C10`), link);
  assert.equal(page.url(), `file://${html}`, 'the address stays the page\'s own');
  const fragment = link.slice(link.indexOf('#'));

  // A fresh page opened with the link shows the same run on the test card.
  const opened = await openPage(link);
  const setUp = (p) => p.evaluate(() => ({
    window: `${document.getElementById('window-width').value}x${document.getElementById('window-height').value}`,
    commands: document.getElementById('commands').value,
    held: document.getElementById('held').value,
    report: document.getElementById('report').textContent,
    problem: document.getElementById('problem').textContent,
  }));
  assert.deepEqual(await setUp(opened), { ...(await setUp(page)), commands });
  await opened.click('header');
  await opened.keyboard.press('ArrowRight');
  assert.equal(await opened.$eval('#status', (e) => e.textContent), await page.$eval('#status', (e) => e.textContent));
  assert.ok((await canvasRgba(opened)).equals(await canvasRgba(page)), 'the same frame');
  // A picture opened afterwards covers the link's window instead of replacing it.
  const screenshot = path.join(work, 'screenshot.png');
  await loadPicture(opened, screenshot);
  assert.equal(await opened.$eval('#picture-info', (e) => e.textContent),
    'screenshot.png, 320×180, scaled to cover the 333×187 window and centred');
  await opened.close();

  // A link opened over a picture already shown keeps the picture.
  const own = await openPage();
  await loadPicture(own, screenshot);
  await own.evaluate((fragment) => { location.hash = fragment; }, fragment);
  await own.waitForFunction(() => document.getElementById('window-width').value === '333');
  assert.equal(await own.$eval('#picture-info', (e) => e.textContent),
    'screenshot.png, 320×180, scaled to cover the 333×187 window and centred');
  assert.equal(await own.$eval('#commands', (e) => e.value), commands);
  assert.deepEqual([...page.errors, ...own.errors], []);
  await own.close();
  await page.close();
});

test('a fragment that is not a set-up, or a part of one that cannot be used, is left out with a note', async () => {
  const defaults = { window: '640x480', commands: 'draw/16,1', held: '2' };
  const cases = [
    ['#top', 'The address\'s fragment "#top" is not a set-up of this page: it was ignored.', defaults],
    ['#%%%&&', 'The address\'s fragment "#%%%&&" is not a set-up of this page: it was ignored.', defaults],
    ['#window=0x5&commands=draw%2F4', 'The link\'s window "0x5" is not WIDTHxHEIGHT with sides from 1 to 4096: it was ignored.',
      { ...defaults, commands: 'draw/4' }],
    ['#window=4097x10', 'The link\'s window "4097x10" is not WIDTHxHEIGHT with sides from 1 to 4096: it was ignored.', defaults],
    ['#window=1e3x5&hold=2', 'The link\'s window "1e3x5" is not WIDTHxHEIGHT with sides from 1 to 4096: it was ignored.', defaults],
    ['#window=64x48&commands=%E0%A4%A', 'The link\'s commands field is not URL-encoded text: it was ignored.',
      { ...defaults, window: '64x48' }],
    ['#window=64x48&hold=-3&zoom=2', 'The link\'s "zoom" is not known here: it was ignored; ' +
      'the link\'s hold "-3" is not a number of frames from 0 to 1000: it was ignored.', { ...defaults, window: '64x48' }],
    ['#commands=' + encodeURIComponent('x'.repeat(100)) + '&hold=1001',
      'The link\'s hold "1001" is not a number of frames from 0 to 1000: it was ignored.', { ...defaults, commands: 'x'.repeat(100) }],
  ];
  for (const [fragment, problem, expected] of cases) {
    const page = await openPage(`file://${html}${fragment}`);
    assert.equal(await page.$eval('#problem', (e) => e.textContent), problem, fragment);
    assert.deepEqual(await page.evaluate(() => ({
      window: `${document.getElementById('frame').width}x${document.getElementById('frame').height}`,
      commands: document.getElementById('commands').value,
      held: document.getElementById('held').value,
    })), expected, fragment);
    assert.deepEqual(page.errors, [], fragment);
    await page.close();
  }
});

// ---- All frames streamed: progress, cancel, a chosen file -----------------------------------

// A save picker in place of the browser's, which headless browsers cannot answer: the
// file it gives keeps every part written, in order, whether it was closed or aborted,
// and the writes begun after the abort. Options: dismissed (the user closes the picker), delayMs per write (a slow
// disk), failAt (the write that fails, from 1, as on a full disk).
async function pickerFile(page, options = {}) {
  await page.evaluate((options) => {
    const file = { parts: [], closed: false, aborted: false, writesAfterAbort: 0, progress: [] };
    window.pickedFile = file;
    window.showSaveFilePicker = async ({ suggestedName }) => {
      if (options.dismissed) throw new DOMException('The user aborted a request.', 'AbortError');
      file.suggestedName = suggestedName;
      return {
        name: 'chosen.zip',
        createWritable: async () => ({
          write: async (part) => {
            if (file.aborted) file.writesAfterAbort++;
            if (file.parts.length + 1 === options.failAt) {
              throw new DOMException('the disk is full', 'QuotaExceededError');
            }
            await new Promise((resolve) => setTimeout(resolve, options.delayMs ?? 0));
            file.parts.push(part);
          },
          close: async () => { file.closed = true; },
          abort: async () => { file.aborted = true; },
        }),
      };
    };
    new MutationObserver(() => file.progress.push(document.getElementById('export-count').textContent))
      .observe(document.getElementById('export-count'), { childList: true, characterData: true, subtree: true });
  }, options);
}

// The picked file's state, with its bytes (the parts joined) once closed.
async function picked(page) {
  const state = await page.evaluate(async () => {
    const file = window.pickedFile;
    const bytes = new Uint8Array(await new Blob(file.parts).arrayBuffer());
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return { ...file, parts: file.parts.length, bytes: btoa(text) };
  });
  return { ...state, bytes: Buffer.from(state.bytes, 'base64') };
}

const exportState = (page) => page.evaluate(() => ({
  count: document.getElementById('export-count').textContent,
  progressShown: !document.getElementById('export-progress').hidden,
  barShown: !document.getElementById('export-bar').hidden,
  cancelShown: !document.getElementById('export-cancel').hidden,
  buttonEnabled: !document.getElementById('export-frames').disabled,
  problem: document.getElementById('problem').textContent,
}));

test('All frames streams into the chosen file, a part per frame, with progress; frames as the preview\'s', async () => {
  const screenshot = path.join(work, 'screenshot.png');
  const page = await openPage();
  await loadPicture(page, screenshot);
  await replaceText(page, '#window-width', '200');
  await replaceText(page, '#window-height', '150');
  await page.click('#window-apply');
  const commands = ['draw/9,1,10,10,150,120', 'draw/3'];
  await replaceText(page, '#commands', commands.join('\n'));
  await page.$eval('#held', (e) => { e.value = '1'; e.dispatchEvent(new Event('input')); });
  await pickerFile(page);
  await page.click('#export-frames');
  await page.waitForFunction(() => window.pickedFile.closed || document.getElementById('problem').textContent !== '');
  const file = await picked(page);
  assert.equal(file.suggestedName, 'screenshot-draw-9,1,10,10,150,120-frames.zip');
  assert.equal(file.aborted, false);

  const args = ['--size', '200x150', '--hold', '1', '--picture', screenshot, ...commands];
  previewFrames('streamed', args);
  const folder = path.join(work, 'streamed', 'frames');
  const names = readdirSync(folder).sort();
  assert.equal(file.parts, names.length + 1, 'one part per frame, then the directory');
  const archive = path.join(work, 'streamed', 'chosen.zip');
  writeFileSync(archive, file.bytes);
  execFileSync('unzip', ['-tq', archive], { stdio: 'ignore' });
  const files = unzipStored(file.bytes);
  assert.deepEqual([...files.keys()], names);
  for (const name of names) assert.ok(files.get(name).equals(readFileSync(path.join(folder, name))), name);

  // Progress counts the frames up to the last, then names the file.
  const counts = file.progress.map((text) => text.match(/^frame (\d+) of (\d+)/)).filter(Boolean);
  assert.ok(counts.length >= 2, `progress was shown: ${file.progress}`);
  assert.ok(counts.every((m, k) => Number(m[2]) === names.length &&
    (k === 0 || Number(m[1]) >= Number(counts[k - 1][1]))),
    `${file.progress}`);
  assert.equal(Number(counts.at(-1)[1]), names.length);
  const done = await exportState(page);
  assert.match(done.count, new RegExp(`^chosen\\.zip: ${names.length} frames, `));
  assert.deepEqual([done.barShown, done.cancelShown, done.buttonEnabled, done.problem], [false, false, true, '']);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('All frames cancelled mid-way stops, discards the file and lets a new export run', async () => {
  const page = await openPage();
  const downloads = await allowDownloads(page, 'cancel-downloads');
  await replaceText(page, '#commands', 'draw/300,1');
  await pickerFile(page, { delayMs: 20 });
  await page.click('#export-frames');
  await page.waitForFunction(() => window.pickedFile.parts.length >= 3);
  const running = await exportState(page);
  assert.deepEqual([running.progressShown, running.barShown, running.cancelShown, running.buttonEnabled],
    [true, true, true, false]);
  assert.equal(await leavingWarns(page), true, 'leaving mid-export asks first');
  // A second click while it runs starts nothing.
  await page.$eval('#export-frames', (button) => { button.disabled = false; button.click(); button.disabled = true; });
  await page.click('#export-cancel');
  const cancelled = await exportState(page);
  assert.equal(cancelled.count, 'cancelled: nothing was saved');
  assert.deepEqual([cancelled.cancelShown, cancelled.buttonEnabled], [false, true]);
  assert.equal(await leavingWarns(page), false, 'nothing to lose once cancelled');
  await new Promise((resolve) => setTimeout(resolve, 500));
  const file = await picked(page);
  assert.equal(file.writesAfterAbort, 0, 'nothing is written after the cancel');
  assert.ok(file.parts < 302, 'the cancel came before the end');
  assert.deepEqual([file.aborted, file.closed], [true, false]);

  // Cancelled on the download road, nothing is downloaded; the next export completes.
  await page.evaluate(() => { window.showSaveFilePicker = undefined; });
  await page.click('#export-frames');
  await page.waitForFunction(() => /^frame [1-9]/.test(document.getElementById('export-count').textContent));
  await page.click('#export-cancel');
  await replaceText(page, '#commands', 'draw/4,1');
  await new Promise((resolve) => setTimeout(resolve, 500));
  assert.deepEqual(readdirSync(downloads), []);
  await page.click('#export-frames');
  // Named after the picture and the first command.
  const files = unzipStored(await downloaded(path.join(downloads, 'test-card-draw-4,1-frames.zip')));
  assert.equal(files.size, 6);
  assert.match((await exportState(page)).count, /^test-card-draw-4,1-frames\.zip: 6 frames, /);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('All frames with the picker dismissed does nothing; a failed write says so and discards the file', async () => {
  const page = await openPage();
  await replaceText(page, '#commands', 'draw/12,1');
  await pickerFile(page, { dismissed: true });
  await page.click('#export-frames');
  await page.waitForFunction(() => !document.getElementById('export-frames').disabled);
  const dismissed = await exportState(page);
  assert.deepEqual([dismissed.progressShown, dismissed.problem], [false, '']);

  await pickerFile(page, { failAt: 3 });
  await page.click('#export-frames');
  await page.waitForFunction(() => document.getElementById('problem').textContent !== '');
  const failed = await exportState(page);
  assert.equal(failed.problem, 'The frames were not exported: the disk is full.');
  assert.deepEqual([failed.progressShown, failed.buttonEnabled], [false, true]);
  const file = await picked(page);
  assert.deepEqual([file.parts, file.aborted, file.closed], [2, true, false]);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('All frames at 1920×1080, the first export of a fresh page, gives the preview\'s frames', async () => {
  const page = await openPage();
  await replaceText(page, '#window-width', '1920');
  await replaceText(page, '#window-height', '1080');
  await page.click('#window-apply');
  await replaceText(page, '#commands', 'draw/2,1,100,100,1499,899');
  await page.$eval('#held', (e) => { e.value = '0'; e.dispatchEvent(new Event('input')); });
  await pickerFile(page);
  await page.click('#export-frames');
  await page.waitForFunction(() => window.pickedFile.closed || document.getElementById('problem').textContent !== '',
    { timeout: 120000 });
  assert.equal(await page.$eval('#problem', (e) => e.textContent), '');
  const files = unzipStored((await picked(page)).bytes);
  previewFrames('streamed-1080p', ['--size', '1920x1080', '--hold', '0', 'draw/2,1,100,100,1499,899']);
  const folder = path.join(work, 'streamed-1080p', 'frames');
  assert.deepEqual([...files.keys()], readdirSync(folder).sort());
  for (const [name, bytes] of files) assert.ok(bytes.equals(readFileSync(path.join(folder, name))), name);
  await page.close();
});

// ---- Authoring: typed regions, keys, comments and the findings ------------------------------

// Clears a field as a person does (select all, delete) and types text a key at a time; the
// field must hold what was typed after every key.
async function typeInto(page, selector, text) {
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

test('region fields: partial input is left alone, four valid values apply, an invalid one is marked, never rewritten', async () => {
  const page = await openPage();
  const invalid = (id) => page.$eval(`#${id}`, (e) => e.getAttribute('aria-invalid') === 'true' && e.classList.contains('invalid'));
  // Field, typed, the command built after it, the fields marked invalid.
  const cases = [
    ['left', '10', 'draw/16,1', []],                      // no region drawn: partial, nothing applied
    ['top', '20', 'draw/16,1', []],
    ['right', '250', 'draw/16,1', []],
    ['bottom', '200', 'draw/16,1,10,20,250,200', []],     // all four valid: applied
    ['right', '', 'draw/16,1,10,20,250,200', []],         // cleared: the region stays until valid again
    ['right', '300', 'draw/16,1,10,20,300,200', []],
    ['left', '-', 'draw/16,1,10,20,300,200', []],         // a sign awaiting its digits
    ['left', '-20', 'draw/16,1,-20,20,300,200', []],      // negative: taken as typed
    ['bottom', '5000', 'draw/16,1,-20,20,300,5000', []],  // past the window: taken as typed
    ['top', 'abc', 'draw/16,1,-20,20,300,5000', ['top']],
    ['top', '.5', 'draw/16,1,-20,20,300,5000', ['top']],
    ['top', '1x', 'draw/16,1,-20,1,300,5000', ['top']],   // "1" applied on the way
    // Past 32 bits: the last value that fitted stays.
    ['top', '99999999999', 'draw/16,1,-20,999999999,300,5000', ['top']],
    ['top', '30', 'draw/16,1,-20,30,300,5000', []],
  ];
  for (const [field, text, command, marked] of cases) {
    await typeInto(page, `#${field}`, text);
    assert.equal(await built(page), command, `${field} = "${text}"`);
    for (const id of ['left', 'top', 'right', 'bottom']) assert.equal(await invalid(id), marked.includes(id), `${id} after ${field} = "${text}"`);
  }
  assert.equal(await page.$eval('#region-xy', (e) => e.textContent), 'x -20 · y 30');
  assert.equal(await page.$eval('#region-wh', (e) => e.textContent), 'w 321 · h 4971');
  // All four cleared: no region.
  for (const id of ['left', 'top', 'right', 'bottom']) await typeInto(page, `#${id}`, '');
  assert.equal(await built(page), 'draw/16,1');
  // A drag writes the fields.
  const from = await pointAt(page, 100, 100);
  const to = await pointAt(page, 199, 149);
  await dragBy(page, from, to.x - from.x, to.y - from.y);
  const fields = await page.$$eval('.side', (list) => list.map((f) => f.value));
  assert.match(await built(page), /^draw\/16,1,\d+,\d+,\d+,\d+$/);
  assert.equal(await built(page), `draw/16,1,${fields.join(',')}`);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('keys act on the focused control; the player\'s keys only when none takes them; the focused region nudges', async () => {
  const page = await openPage();
  const playing = () => page.$eval('#play', (e) => e.textContent === 'Pause');
  const status = () => page.$eval('#status', (e) => e.textContent);
  // Space on a focused control presses or ticks it and does not play.
  const cases = [
    ['#copy', () => page.$eval('#copy', (e) => e.textContent === 'Copied')],
    ['#loop', () => page.$eval('#loop', (e) => e.checked)],
    ['#next', async () => /^frame 2\//.test(await status())],
  ];
  for (const [selector, acted] of cases) {
    await page.focus(selector);
    await page.keyboard.press(' ');
    assert.equal(await playing(), false, `${selector}: space played`);
    assert.ok(await acted(), `${selector}: space did not act on it`);
  }
  // Arrows in a field move its caret, not the frame.
  await page.focus('#held');
  const before = await status();
  await page.keyboard.press('ArrowLeft');
  assert.equal(await status(), before, 'an arrow in a field stepped the frame');
  // Nothing focused: the player's keys.
  await page.click('header');
  await page.keyboard.press('ArrowRight');
  assert.match(await status(), /^frame 3\//);
  await page.keyboard.press(' ');
  assert.equal(await playing(), true, 'space with no control focused plays');
  await page.keyboard.press(' ');

  // The region, focused, moves by a pixel per arrow and by 10 with Shift; the frame stays.
  for (const [id, value] of [['left', '100'], ['top', '100'], ['right', '199'], ['bottom', '149']]) {
    await typeInto(page, `#${id}`, value);
  }
  await page.focus('#box');
  const frame = await status();
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowDown');
  assert.equal(await built(page), 'draw/16,1,101,101,200,150');
  await page.keyboard.down('Shift');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.up('Shift');
  assert.equal(await built(page), 'draw/16,1,91,101,190,150');
  assert.equal(await status(), frame, 'nudging stepped the frame');
  assert.equal(await page.$eval('#left', (e) => e.value), '91');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('comments and the findings that say what a text does are --check\'s, in the page\'s list and its export', async () => {
  const page = await openPage();
  await replaceText(page, '#window-width', '1920');
  await replaceText(page, '#window-height', '1080');
  await page.keyboard.press('Enter');
  const text = ['# intro: the sign fades in', '  #draw/8,1,0,0,9,9', 'draw/16,1 # fade', 'Draw/4', 'draw/16.1',
    'draw/8,1,1800,1000,1999,1099', ''].join('\n');
  await page.$eval('#commands', (e, value) => { e.value = value; e.dispatchEvent(new Event('input')); }, text);
  const downloads = await allowDownloads(page, 'comments-downloads');
  await page.click('#export-check');
  const exported = (await downloadedCheck(downloads)).toString('utf8');
  const folder = path.join(work, 'comments');
  mkdirSync(folder, { recursive: true });
  writeFileSync(path.join(folder, 'commands'), text);
  const run = spawnSync(preview, ['--check', '--size', '1920x1080', 'commands'], { cwd: folder, encoding: 'utf8' });
  assert.equal(exported, run.stdout);
  assert.match(exported, /^commands:3:11: warning: only a line starting with '#' is a comment: this line runs as draw\/16,1$/m);
  assert.match(exported, /^commands:4:1: error: refused: it has no "draw": case matters, and 'Draw' is not "draw"$/m);
  assert.match(exported, /^commands:5:8: warning: .*stays at block 16 for good$/m);
  assert.match(exported, /^commands:6:10: note: .*reaches past the 1920x1080 window: frames change only 1800,1000 to 1919,1079$/m);
  assert.doesNotMatch(exported, /^commands:[12]:/m, 'comments have no findings');

  // The list has the four commands, not the comments, each finding as --check says it.
  const shown = await warnings(page);
  assert.deepEqual(shown.map((s) => s.text), ['draw/16,1 # fade', 'Draw/4', 'draw/16.1', 'draw/8,1,1800,1000,1999,1099']);
  const says = (line) => [...exported.matchAll(new RegExp(`^commands:${line}:\\d+: warning: (.*)$`, 'gm'))].map((m) => m[1]);
  assert.deepEqual(shown[0].warnings, says(3));
  assert.deepEqual(shown[2].warnings, says(5));
  assert.ok(shown[1].refused.includes('case matters'));
  assert.deepEqual(await page.$$eval('#report .note', (notes) => notes.map((n) => n.textContent)),
    ['ℹ the region 1800,1000 to 1999,1099 reaches past the 1920x1080 window: frames change only 1800,1000 to 1919,1079']);
  // The run: draw/16,1 (16 + 2), draw/16.1 (1 + 2), draw/8,1 (8 + 2).
  assert.match(await page.$eval('#status', (e) => e.textContent), /^frame 1\/31 /);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// ---- Never losing work ---------------------------------------------------------------------

const boxText = (page) => page.$eval('#commands', (e) => e.value);
const selectedText = (page) => page.$eval('#commands', (e) => e.value.slice(e.selectionStart, e.selectionEnd));

async function chord(page, ...keys) {
  for (const key of keys.slice(0, -1)) await page.keyboard.down(key);
  await page.keyboard.press(keys[keys.length - 1]);
  for (const key of keys.slice(0, -1).reverse()) await page.keyboard.up(key);
}

test('undo and redo cover typed and page-made changes; Preview it adds the line or selects it, and shows its frames', async () => {
  const page = await openPage();
  await replaceText(page, '#commands', 'draw/8,1');
  for (const [id, value] of [['left', '10'], ['top', '10'], ['right', '99'], ['bottom', '99']]) await typeInto(page, `#${id}`, value);
  await page.click('#use');
  const two = 'draw/8,1\ndraw/16,1,10,10,99,99';
  assert.equal(await boxText(page), two, 'Preview it added the line');
  assert.equal(await selectedText(page), 'draw/16,1,10,10,99,99');
  assert.match(await page.$eval('#status', (e) => e.textContent), /^frame 11\/28 · command 2\/2 /, 'its first frame');
  await page.click('#report li');  // elsewhere first
  await page.click('#use');
  assert.equal(await boxText(page), two, 'a line already there is selected, not added');
  assert.equal(await selectedText(page), 'draw/16,1,10,10,99,99');
  await page.click('#add');
  const three = `${two}\ndraw/16,1,10,10,99,99`;
  assert.equal(await boxText(page), three);

  // Undo with the focus on a button, then in the box; redo both ways.
  await chord(page, 'Control', 'z');
  assert.equal(await boxText(page), two);
  await chord(page, 'Control', 'z');
  assert.equal(await boxText(page), 'draw/8,1');
  assert.match(await page.$eval('#status', (e) => e.textContent), /^frame 1\/10 /, 'the run follows the box');
  await chord(page, 'Control', 'Shift', 'Z');
  assert.equal(await boxText(page), two);
  await page.focus('#commands');
  await chord(page, 'Control', 'y');
  assert.equal(await boxText(page), three);
  await chord(page, 'Control', 'z');
  await chord(page, 'Control', 'z');
  await chord(page, 'Control', 'z');
  assert.equal(await boxText(page), 'draw/16,1', 'back to the first box');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('focus: Preview it and a drag leave the keys to the player and the region, Escape to the page; no field is typed into', async () => {
  const page = await openPage();
  const playing = () => page.$eval('#play', (e) => e.textContent === 'Pause');
  const focused = () => page.evaluate(() => document.activeElement.id || document.activeElement.tagName);
  for (const [id, value] of [['left', '100'], ['top', '100'], ['right', '199'], ['bottom', '149']]) {
    await typeInto(page, `#${id}`, value);
  }
  // Preview it, clicked, adding the line and then selecting it: space plays and the line stays.
  for (const what of ['added', 'selected']) {
    await page.click('#use');
    await page.keyboard.press(' ');
    assert.equal(await boxText(page), 'draw/16,1\ndraw/16,1,100,100,199,149', `space after Preview it ${what} the line`);
    assert.equal(await playing(), true, `space after Preview it ${what} the line plays`);
    await page.click('#play');
  }
  assert.equal(await focused(), 'BODY', 'a clicked play control keeps no focus');

  // A drag, or a click, on the picture focuses the region, whatever had the focus: the
  // arrows nudge it, space plays, and typed keys edit nothing.
  const from = await pointAt(page, 20, 20);
  const to = await pointAt(page, 59, 39);
  for (const [field, how] of [['#commands', 'drag'], ['#left', 'drag'], ['#commands', 'click']]) {
    if (how === 'drag') await page.click('#whole');
    await page.focus(field);
    const text = await boxText(page);
    if (how === 'drag') await dragBy(page, from, to.x - from.x, to.y - from.y);
    else await page.mouse.click((from.x + to.x) / 2, (from.y + to.y) / 2);
    assert.equal(await focused(), 'box', `${how} from ${field}`);
    const region = await built(page);
    assert.match(region, /^draw\/16,1,\d+,\d+,\d+,\d+$/);
    await page.keyboard.type('3500');
    await page.keyboard.press(' ');
    assert.equal(await playing(), true, `space after a ${how} from ${field} plays`);
    await page.keyboard.press(' ');
    assert.equal(await boxText(page), text, `${how} from ${field}: the box`);
    assert.equal(await built(page), region, `${how} from ${field}: the region`);
  }
  const [left, ...rest] = (await built(page)).split(',').slice(2).map(Number);
  await page.keyboard.press('ArrowRight');
  assert.equal(await built(page), `draw/16,1,${left + 1},${rest[0]},${rest[1] + 1},${rest[2]}`, 'the arrow nudges the region');

  // Escape gives the keys back to the page: the arrow then steps a frame.
  for (const field of ['#commands', '#rate', '#box']) {
    await page.focus(field);
    await page.keyboard.press('Escape');
    assert.equal(await focused(), 'BODY', `Escape in ${field}`);
  }
  await page.keyboard.press('Home');
  await page.keyboard.press('ArrowRight');
  assert.match(await page.$eval('#status', (e) => e.textContent), /^frame 2\//);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a reload keeps the region and the undo history', async () => {
  const page = await openPage();
  for (const [id, value] of [['left', '-20'], ['top', '10'], ['right', '700'], ['bottom', '99']]) await typeInto(page, `#${id}`, value);
  await replaceText(page, '#commands', 'draw/8,1');
  await page.click('#add');
  await page.click('#add');
  const steps = ['draw/16,1', 'draw/8,1', 'draw/8,1\ndraw/16,1,-20,10,700,99', 'draw/8,1\ndraw/16,1,-20,10,700,99\ndraw/16,1,-20,10,700,99'];
  assert.equal(await boxText(page), steps[3]);
  await chord(page, 'Control', 'z');
  // The history is kept a moment after the last change.
  await page.waitForFunction(() => new Promise((resolve) => {
    const request = indexedDB.open('pixelate-playground');
    request.onsuccess = () => {
      const db = request.result;
      if (!db.objectStoreNames.contains('history')) { db.close(); resolve(false); return; }
      const get = db.transaction('history').objectStore('history').get('box');
      get.onsuccess = () => { db.close(); resolve(get.result?.at === 2); };
    };
    request.onerror = () => resolve(false);
  }), { timeout: 10000 });
  await page.close();

  const again = await openPage(undefined, { kept: true });
  await again.waitForFunction((text) => document.getElementById('commands').value === text, {}, steps[2]);
  assert.equal(await built(again), 'draw/16,1,-20,10,700,99', 'the region');
  assert.equal(await again.$eval('#left', (e) => e.value), '-20');
  await again.click('header');
  await chord(again, 'Control', 'Shift', 'Z');
  assert.equal(await boxText(again), steps[3], 'redo');
  for (const step of [2, 1, 0]) {
    await chord(again, 'Control', 'z');
    assert.equal(await boxText(again), steps[step], `undo to step ${step}`);
  }
  assert.deepEqual(again.errors, []);
  await again.close();
});

test('the set-up and the picture are kept across a reload; leaving warns only when something would be lost', async () => {
  const screenshot = path.join(work, 'screenshot.png');
  const page = await openPage();
  await loadPicture(page, screenshot);
  await replaceText(page, '#window-width', '200');
  await replaceText(page, '#window-height', '150');
  await page.click('#window-apply');
  const commands = 'draw/9,1,10,10,150,120\n# the sign\ndraw/3';
  await replaceText(page, '#commands', commands);
  await replaceText(page, '#held', '1');
  await replaceText(page, '#rate', '25');
  await page.click('#loop');
  const setUp = (p) => p.evaluate(() => ({
    window: `${document.getElementById('window-width').value}x${document.getElementById('window-height').value}`,
    commands: document.getElementById('commands').value,
    held: document.getElementById('held').value,
    rate: document.getElementById('rate').value,
    loop: document.getElementById('loop').checked,
    picture: document.getElementById('picture-info').textContent,
    status: document.getElementById('status').textContent,
  }));
  const expected = await setUp(page);
  assert.deepEqual({ ...expected, status: undefined }, { window: '200x150', commands, held: '1', rate: '25', loop: true,
    picture: 'screenshot.png, 320×180, scaled to cover the 200×150 window and centred', status: undefined });
  const frame = await canvasRgba(page);
  await page.close();

  const again = await openPage(undefined, { kept: true });
  const pictureBack = () => again.waitForFunction(() => document.getElementById('picture-info').textContent.startsWith('screenshot.png'));
  await pictureBack();
  assert.deepEqual(await setUp(again), expected);
  assert.ok((await canvasRgba(again)).equals(frame), 'the same frame');
  await again.reload();
  await again.waitForFunction(() => document.getElementById('status').textContent !== '');
  await pictureBack();
  assert.deepEqual(await setUp(again), expected, 'after a reload');

  // All is kept: leaving does not ask. With the browser's storage refusing, it does.
  assert.equal(await leavingWarns(again), false);
  const storageNotice = () => again.$eval('#notices', (e) => e.querySelector('[data-kind=storage]')?.textContent ?? null);
  assert.equal(await storageNotice(), null);
  const setItem = await again.evaluateHandle(() => Storage.prototype.setItem);
  await again.evaluate(() => { Storage.prototype.setItem = () => { throw new DOMException('full', 'QuotaExceededError'); }; });
  await replaceText(again, '#commands', 'draw/2');
  assert.equal(await leavingWarns(again), true);
  // Said at once, not only on leaving; gone once the browser keeps the work again.
  assert.equal(await storageNotice(), 'This browser is not keeping the set-up now: it refused to store it ' +
    '(its storage is full, or turned off as in a private window). Save keeps the work as a file.');
  await again.evaluate((original) => { Storage.prototype.setItem = original; }, setItem);
  await replaceText(again, '#commands', 'draw/3');
  assert.equal(await storageNotice(), null);
  assert.equal(await leavingWarns(again), false);
  assert.deepEqual(again.errors, []);
  await again.close();
});

const setUpShown = (page) => page.evaluate(() => ({
  commands: document.getElementById('commands').value,
  rate: document.getElementById('rate').value,
  window: `${document.getElementById('frame').width}x${document.getElementById('frame').height}`,
}));

test('a link never replaces kept work: the address drops it once read, and over own work it asks', async () => {
  // Edits made after Copy link are what the address opens again.
  const page = await openPage();
  await replaceText(page, '#commands', 'draw/8,1');
  await page.click('#copy-link');
  const link = await page.$eval('#link', (e) => e.value);
  assert.equal(page.url(), `file://${html}`, 'Copy link leaves the address alone');
  await replaceText(page, '#commands', 'draw/4,1');
  await replaceText(page, '#rate', '25');
  const address = page.url();
  await page.close();
  const own = { commands: 'draw/4,1', rate: '25', window: '640x480' };
  const again = await openPage(address, { kept: true });
  assert.deepEqual(await setUpShown(again), own, 'the latest work');
  await again.close();

  // A link opened over own work shows the link's set-up, without the link in the address,
  // and keeps nothing of it until the author chooses; changes to it warn on leaving.
  const linked = { commands: 'draw/8,1', rate: '10', window: '640x480' };
  const opened = await openPage(link, { kept: true });
  await opened.waitForSelector('#notices [data-kind=link]');
  assert.deepEqual(await setUpShown(opened), linked);
  assert.equal(opened.url(), `file://${html}`, 'the link is read once');
  assert.equal(await leavingWarns(opened), false, 'nothing changed yet');
  await replaceText(opened, '#commands', 'draw/2');
  assert.equal(await leavingWarns(opened), true, 'a change that is not kept');
  await opened.close();
  const kept = await openPage(undefined, { kept: true });
  assert.deepEqual(await setUpShown(kept), own, 'the own work, as kept');
  await kept.close();

  // Back to my work; or keep the link's.
  for (const [choice, expected] of [['Back to my work', own], ['Keep the link\'s set-up as my work', linked]]) {
    const asked = await openPage(link, { kept: true });
    await asked.waitForSelector('#notices [data-kind=link]');
    const [button] = await asked.$$(`xpath/.//div[@id="notices"]//button[text()="${choice}"]`);
    await button.click();
    await asked.waitForFunction((commands) => document.getElementById('commands').value === commands, {}, expected.commands);
    assert.equal(await asked.$('#notices [data-kind=link]'), null, choice);
    await asked.close();
    const after = await openPage(undefined, { kept: true });
    assert.deepEqual(await setUpShown(after), expected, `kept after "${choice}"`);
    await after.close();
  }
});

test('two tabs on the kept project: the other is told and keeps nothing until it chooses; nothing is mixed', async () => {
  const first = await openPage();
  await replaceText(first, '#commands', 'draw/8,1');
  const second = await openPage(undefined, { kept: true });
  assert.equal(await boxText(second), 'draw/8,1');
  const asked = (page) => page.waitForSelector('#notices [data-kind=tab]');
  const choose = async (page, label) => {
    const [button] = await page.$$(`xpath/.//div[@id="notices"]//button[text()="${label}"]`);
    await button.click();
  };
  const kept = async () => {
    const page = await openPage(undefined, { kept: true });
    const shown = await setUpShown(page);
    await page.close();
    return shown;
  };

  // The first tab changes the window and the commands: the second is told, and what it
  // changes then is not kept over the first's. (Chromium runs a page's timers and
  // frames only in the tab in front.)
  await first.bringToFront();
  await replaceText(first, '#window-width', '200');
  await first.click('#window-apply');
  await replaceText(first, '#commands', 'draw/4,1');
  await second.bringToFront();
  await asked(second);
  await replaceText(second, '#rate', '30');
  await replaceText(second, '#commands', 'draw/2,1');
  assert.deepEqual(await kept(), { commands: 'draw/4,1', rate: '10', window: '200x480' }, 'the first tab\'s, unmixed');
  assert.equal(await first.$('#notices [data-kind=tab]'), null, 'the tab that wrote is not asked');

  // Keeping the second tab's work makes it the kept one, whole; the first is told in turn
  // and loads it.
  await second.bringToFront();
  await choose(second, 'Keep this tab\'s work instead');
  assert.deepEqual(await kept(), { commands: 'draw/2,1', rate: '30', window: '640x480' });
  await first.bringToFront();
  await asked(first);
  await choose(first, 'Load the other tab\'s work');
  await first.waitForFunction(() => document.getElementById('commands').value === 'draw/2,1');
  assert.deepEqual(await setUpShown(first), { commands: 'draw/2,1', rate: '30', window: '640x480' });
  assert.deepEqual([...first.errors, ...second.errors], []);
  await first.close();
  await second.close();
});

test('Save writes the project as the folder the preview reads; Open restores all of it, a commands file or pixelate.toml their part', async () => {
  const screenshot = path.join(work, 'screenshot.png');
  const page = await openPage();
  const downloads = await allowDownloads(page, 'save-downloads');
  await loadPicture(page, screenshot);
  await replaceText(page, '#window-width', '1920');
  await replaceText(page, '#window-height', '1080');
  await page.click('#window-apply');
  // The last command fits a 1920×1080 window only.
  const text = '# intro\ndraw/16,1\n\n  # draw/8 for later\ndraw/4,1,1800,1000,1900,1070\n';
  await page.$eval('#commands', (e, value) => { e.value = value; e.dispatchEvent(new Event('input')); }, text);
  await replaceText(page, '#held', '1');
  await replaceText(page, '#rate', '25');
  await page.click('#loop');
  for (const [id, value] of [['left', '100'], ['top', '100'], ['right', '199'], ['bottom', '149']]) await typeInto(page, `#${id}`, value);
  const setUp = (p) => p.evaluate(() => ({
    window: `${document.getElementById('frame').width}x${document.getElementById('frame').height}`,
    commands: document.getElementById('commands').value,
    held: document.getElementById('held').value,
    rate: document.getElementById('rate').value,
    loop: document.getElementById('loop').checked,
    built: document.getElementById('built').value,
    picture: document.getElementById('picture-info').textContent,
    problem: document.getElementById('problem').textContent,
  }));
  const expected = await setUp(page);
  assert.deepEqual([expected.window, expected.built, expected.problem], ['1920x1080', 'draw/16,1,100,100,199,149', '']);
  await page.click('#save-commands');
  const archive = await downloaded(path.join(downloads, 'screenshot-draw-16,1-project.zip'));

  // Unpacked, it is a folder pixelate-preview works in: the window from pixelate.toml.
  const folder = path.join(work, `saved-project-${browserName}`);
  rmSync(folder, { recursive: true, force: true });
  mkdirSync(folder, { recursive: true });
  const files = unzipStored(archive);
  assert.deepEqual([...files.keys()].sort(), ['commands.txt', 'pixelate.toml', 'playground.json', 'screenshot.png']);
  for (const [name, bytes] of files) writeFileSync(path.join(folder, name), bytes);
  assert.equal(files.get('commands.txt').toString('utf8'), text);
  assert.ok(files.get('screenshot.png').equals(readFileSync(screenshot)));
  const check = spawnSync(preview, ['--check', 'commands.txt'], { cwd: folder, encoding: 'utf8' });
  assert.equal(check.stdout, 'pixelate-preview: 2 commands in 1 file: no errors, no warnings\n');

  // A fresh page opens all of it; the commands are one step that undo takes back.
  const fresh = await openPage();
  await (await fresh.$('#commands-file')).uploadFile(path.join(downloads, 'screenshot-draw-16,1-project.zip'));
  await fresh.waitForFunction(() => document.getElementById('picture-info').textContent.startsWith('screenshot.png'));
  assert.deepEqual(await setUp(fresh), expected);
  assert.equal((await warnings(fresh)).length, 2, 'the comments are no commands');
  // And is kept so, the picture too.
  const reopened = await openPage(undefined, { kept: true });
  await reopened.waitForFunction(() => document.getElementById('picture-info').textContent.startsWith('screenshot.png'));
  assert.deepEqual(await setUp(reopened), expected, 'kept as opened');
  await reopened.close();
  await fresh.click('header');
  await chord(fresh, 'Control', 'z');
  assert.equal(await boxText(fresh), 'draw/16,1', 'the opened project is one step');
  // One that is not a project changes nothing and says why.
  const broken = path.join(work, 'not-a-project.zip');
  writeFileSync(broken, 'PK, but no archive');
  await (await fresh.$('#commands-file')).uploadFile(broken);
  await fresh.waitForFunction(() => document.getElementById('problem').textContent !== '');
  assert.equal(await fresh.$eval('#problem', (e) => e.textContent), 'not-a-project.zip: it is not a ZIP archive.');
  assert.deepEqual([...page.errors, ...fresh.errors], []);
  await fresh.close();

  // A commands file opens into the box, as one step.
  const commandsFile = path.join(folder, 'commands.txt');
  await replaceText(page, '#commands', 'draw/2');
  await (await page.$('#commands-file')).uploadFile(commandsFile);
  await page.waitForFunction((value) => document.getElementById('commands').value === value, {}, text);
  await page.click('header');
  await chord(page, 'Control', 'z');
  assert.equal(await boxText(page), 'draw/2', 'the opened file is one step');

  // The project's settings file, as the preview reads it: its window, or its fault.
  const project = path.join(work, `project-${browserName}`);
  mkdirSync(project, { recursive: true });
  const settings = path.join(project, 'pixelate.toml');
  for (const [content, window, problem] of [
    ['# the game\nwindow = "1920x1080" # its window\n', '1920x1080', ''],
    ['\nwindow = "1920by1080"\n', '1920x1080',
      'pixelate.toml:2: window: must be a text "WIDTHxHEIGHT", each side 1 to 4096, such as "1920x1080".'],
    ['windw = "64x48"\n', '1920x1080', 'pixelate.toml:1: windw: not a setting here; the one known is window.'],
    ["window = '64x48'\n", '64x48', ''],
  ]) {
    writeFileSync(settings, content);
    await page.$eval('#problem', (e) => { e.textContent = 'waiting'; });
    await (await page.$('#commands-file')).uploadFile(settings);
    await page.waitForFunction(() => document.getElementById('problem').textContent !== 'waiting');
    assert.equal(await page.$eval('#problem', (e) => e.textContent), problem, content);
    assert.equal(await page.$eval('#frame', (c) => `${c.width}x${c.height}`), window, content);
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('at 1366×657 six lines of commands and six findings are read at once, refusals and notes whole', async () => {
  const page = await openPage();
  await page.setViewport({ width: 1366, height: 657 });
  const lines = ['hello', 'draw/8,1,600,400,700,500', ...Array(10).fill('redraw/4')];
  await page.$eval('#commands', (e, value) => { e.value = value; e.dispatchEvent(new Event('input')); }, lines.join('\n'));
  const seen = await page.evaluate(() => {
    const box = document.getElementById('commands');
    const list = document.getElementById('report').getBoundingClientRect();
    const whole = (e) => {
      const b = e.getBoundingClientRect();
      return b.height > 0 && b.top >= list.top - 0.5 && b.bottom <= list.bottom + 0.5 && b.left >= list.left - 0.5 &&
        b.right <= list.right + 0.5;
    };
    return {
      boxLines: Math.floor(box.clientHeight / (parseFloat(getComputedStyle(box).lineHeight) || 17)),
      rows: [...document.querySelectorAll('#report li')].filter(whole).length,
      refusal: whole(document.querySelector('#report .refused')),
      note: whole(document.querySelector('#report .note')),
      sidebarScrolls: document.querySelector('aside').scrollHeight > document.querySelector('aside').clientHeight,
    };
  });
  assert.ok(seen.boxLines >= 6, `${seen.boxLines} lines of commands in view`);
  assert.ok(seen.rows >= 6, `${seen.rows} findings in view`);
  assert.deepEqual([seen.refusal, seen.note, seen.sidebarScrolls], [true, true, false], 'the refusal, the note, the sidebar');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('at 1366×657 the total stays in view and each finding names its line, which a click selects; settings on one line', async () => {
  const page = await openPage();
  await page.setViewport({ width: 1366, height: 657 });
  const lines = ['draw/16,1', 'draw/8,1', ...Array(11).fill('redraw/4'), ...Array(5).fill('hello')];
  await page.$eval('#commands', (e, value) => { e.value = value; e.dispatchEvent(new Event('input')); }, lines.join('\n'));
  assert.equal(await page.$eval('#summary', (e) => e.textContent), '13 taken · 5 refused · 11 warnings');
  const inView = (selector) => page.$eval(selector, (element) => {
    const box = element.getBoundingClientRect();
    const onTop = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
    return box.top >= 0 && box.bottom <= innerHeight && (onTop === element || element.contains(onTop));
  });
  assert.equal(await inView('#summary'), true, 'the total');
  assert.equal(await page.$eval('aside', (a) => a.scrollHeight - a.clientHeight), 0, 'the sidebar fits');
  // The last finding, scrolled to in its list, is not covered.
  await page.$eval('#report li:last-child', (e) => e.scrollIntoView({ block: 'nearest' }));
  assert.equal(await inView('#report li:last-child'), true, 'the last finding');
  assert.equal(await page.$eval('#report li:last-child .line', (e) => e.textContent), 'line 18');
  await page.click('#report li:last-child');
  assert.equal(await selectedText(page), 'hello');
  assert.equal(await page.$eval('#commands', (e) => e.value.slice(0, e.selectionStart).split('\n').length), 18);
  await page.click('#report li:nth-child(2)');
  assert.equal(await selectedText(page), 'draw/8,1');
  assert.match(await page.$eval('#status', (e) => e.textContent), /^frame 19\/\d+ · command 2\/13 /, 'its first frame');
  assert.equal(await inView('#summary'), true, 'the total, after the jumps');
  for (const height of [657, 768]) {
    await page.setViewport({ width: 1366, height });
    const [lineHeight, height2] = await page.$eval('#player-settings', (e) => [parseFloat(getComputedStyle(e).lineHeight) || 20, e.scrollHeight]);
    assert.ok(height2 < 2 * lineHeight, `the player settings wrap at 1366×${height}`);
    assert.equal(await page.$eval('#player-settings', (e) => e.scrollWidth <= e.clientWidth), true, `cut at 1366×${height}`);
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the link carries tick rate and loop; the scrubber shows seconds at the tick rate', async () => {
  const page = await openPage();
  assert.equal(await page.$eval('#scrub-time', (e) => e.textContent), '0.0 s / 1.8 s');
  await page.click('header');
  await page.keyboard.press('ArrowRight');
  assert.equal(await page.$eval('#scrub-time', (e) => e.textContent), '0.1 s / 1.8 s');
  await replaceText(page, '#rate', '20');
  assert.equal(await page.$eval('#scrub-time', (e) => e.textContent), '0.1 s / 0.9 s');
  await page.click('#loop');
  await page.click('#copy-link');
  const link = await page.$eval('#link', (e) => e.value);
  assert.match(link, /&rate=20&loop=1$/);
  const opened = await openPage(link);
  assert.deepEqual(await opened.evaluate(() => [document.getElementById('rate').value, document.getElementById('loop').checked]),
    ['20', true]);
  await opened.evaluate(() => { location.hash = 'rate=99&loop=2'; });
  await opened.waitForFunction(() => document.getElementById('problem').textContent !== '');
  assert.equal(await opened.$eval('#problem', (e) => e.textContent), 'The link\'s rate "99" is not a number of ticks ' +
    'per second from 1 to 60: it was ignored; the link\'s loop "2" is not 0 or 1: it was ignored.');
  assert.deepEqual([...page.errors, ...opened.errors], []);
  await opened.close();
  await page.close();
});

// A box of this many lines: every kind of command and a comment now and then.
const longBox = (lines) => Array.from({ length: lines }, (_, i) => (i % 7 === 0 ? `# part ${i / 7}`
  : `draw/${(i % 60) + 1},${i % 5}`)).join('\n');

test('a box of 10,000 lines: the report makes the rows in view, and scrolling reaches the last, whose click selects it', async () => {
  const page = await openPage();
  await page.$eval('#commands', (e, value) => { e.value = value; e.dispatchEvent(new Event('input')); }, longBox(10000));
  await page.waitForFunction(() => / taken /.test(document.getElementById('summary').textContent));
  assert.equal(await page.$eval('#summary', (e) => e.textContent), '8571 taken · 0 refused · 1714 warnings');
  const rows = () => page.$$eval('#report li', (items) => items.map((i) => i.querySelector('.line').textContent));
  const first = await rows();
  assert.equal(first[0], 'line 2');
  assert.ok(first.length < 200, `${first.length} rows made`);
  await page.$eval('#report', (list) => { list.scrollTop = list.scrollHeight; });
  // The last row, then the note that the playground shows the run's first 10,000 frames.
  await page.waitForFunction(() => document.querySelector('#report li:last-of-type .line')?.textContent === 'line 10000');
  await page.$eval('#report li:last-of-type', (e) => e.scrollIntoView({ block: 'nearest' }));
  await page.click('#report li:last-of-type');
  assert.equal(await selectedText(page), 'draw/40,4');
  // Half way: the rows shown are those of the middle lines.
  await page.$eval('#report', (list) => { list.scrollTop = list.scrollHeight / 2 - list.clientHeight / 2; });
  await page.waitForFunction(() => {
    const lines = [...document.querySelectorAll('#report li .line')].map((e) => Number(e.textContent.slice(5)));
    return lines.length > 0 && lines[0] > 3000 && lines.at(-1) < 7000;
  });
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a long box is planned a slice at a time: the report says so meanwhile, and a newer text ends the older plan', async () => {
  const page = await openPage();
  const before = await page.$eval('#status', (e) => e.textContent);
  const [checking, status] = await page.$eval('#commands', (e, value) => {
    e.value = value;
    e.dispatchEvent(new Event('input'));
    const said = document.getElementById('summary').textContent;
    e.value = `${value}\nhello`;
    e.dispatchEvent(new Event('input'));
    return [said, document.getElementById('status').textContent];
  }, longBox(50000));
  assert.equal(checking, 'checking 42857 lines…');
  assert.equal(status, before, 'the last plan stays until the new one is made');
  await page.waitForFunction(() => / taken /.test(document.getElementById('summary').textContent), { timeout: 120000 });
  assert.equal(await page.$eval('#summary', (e) => e.textContent), '42857 taken · 1 refused · 8571 warnings');
  assert.match(await page.$eval('#status', (e) => e.textContent), /^frame 1\/10000 · command 1\/42857 /);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a line of 2 MB is planned whole and shown by its start; its warning quotes the skipped text by its start', async () => {
  const page = await openPage();
  await page.$eval('#commands', (e) => {
    e.value = `draw/4,1,0,0,99,99${',7'.repeat(1000000)}`;
    e.dispatchEvent(new Event('input'));
  });
  await page.waitForFunction(() => / taken /.test(document.getElementById('summary').textContent), { timeout: 120000 });
  assert.equal(await page.$eval('#summary', (e) => e.textContent), '1 taken · 0 refused · 1 warning');
  const [row] = await warnings(page);
  assert.equal(row.text, `draw/4,1,0,0,99,99${',7'.repeat(141)}…`);
  assert.deepEqual(row.warnings, [`the library ignores '${',7'.repeat(30)}…' after a number`]);
  assert.match(await page.$eval('#report li', (e) => e.textContent), /\(2000018 characters\)/);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a picture decodes in a worker: a key typed meanwhile is answered before the picture shows', async () => {
  const file = path.join(work, 'large.png');
  if (!existsSync(file)) {
    const side = 4096;
    const rgba = new Uint8Array(side * side * 4);
    let seed = 7;
    for (let i = 0; i < rgba.length; i++) {
      seed = (seed * 1103515245 + 12345) >>> 0;
      rgba[i] = (i & 3) === 3 ? 255 : seed >>> 24;
    }
    writeFileSync(file, encodeRgba(side, side, rgba));
  }
  const page = await openPage();
  // Told when the page hands a file to a worker to decode.
  await page.evaluate(() => {
    const post = Worker.prototype.postMessage;
    Worker.prototype.postMessage = function postAndTell(message, ...rest) {
      if (message?.kind === 'decode') window.decoding = true;
      return post.call(this, message, ...rest);
    };
  });
  await page.$eval('#commands', (e) => { e.focus(); e.select(); });
  await (await page.$('#file')).uploadFile(file);
  await page.waitForFunction(() => window.decoding === true);
  await page.keyboard.type('draw/2');
  const [box, picture] = await page.evaluate(() => [document.getElementById('commands').value,
    document.getElementById('picture-info').textContent]);
  assert.equal(box, 'draw/2');
  assert.match(picture, /^test card/, 'the key came first');
  await page.waitForFunction(() => document.getElementById('picture-info').textContent.startsWith('large.png'),
    { timeout: 120000 });
  assert.deepEqual(page.errors, []);
  await page.close();
});
