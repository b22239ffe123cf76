// Exports: the PNG files and contact sheet, and All frames streamed into a chosen file.
// The set-up and the helpers the files share are in support.mjs.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';

import {
  allowDownloads, downloaded, leavingWarns, loadPicture, openPage, previewFrames,
  previewSheet, replaceText, test, unzipStored, work,
} from './support.mjs';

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
