// Pictures and windows: the test card and opened pictures at a window size, refused
// files, decoding in a worker.
// The set-up and the helpers the files share are in support.mjs.
import assert from 'node:assert/strict';
import { existsSync, writeFileSync } from 'node:fs';
import path from 'node:path';

import { encodeRgba } from './png.mjs';
import {
  allowDownloads, assertFramesMatch, assertSamePixels, canvasRgba, downloaded, fixtures,
  fuzzPictures, loadPicture, openPage, previewFrames, previewSheet, replaceText,
  test, work,
} from './support.mjs';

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

test('the worker fits the picture to its window too, and the page answers between taking it and showing it', async () => {
  const page = await openPage();
  // What the decoding worker hands back, and what the page shows in the first task after.
  await page.evaluate(() => {
    const Original = Worker;
    window.Worker = function watched(...args) {
      const worker = new Original(...args);
      worker.addEventListener('message', ({ data }) => {
        if (data.kind !== 'decoded') return;
        window.handed = { picture: [data.width, data.height], fitted: data.fitted && [data.fitted.width, data.fitted.height] };
        setTimeout(() => { window.shownNext = document.getElementById('picture-info').textContent; });
      });
      return worker;
    };
  });
  await loadPicture(page, path.join(fixtures, 'wide.png'));
  assert.match(await page.$eval('#picture-info', (e) => e.textContent), /^wide\.png, 16384×4, scaled/);
  assert.deepEqual(await page.evaluate(() => window.handed), { picture: [16384, 4], fitted: [4096, 1] });
  assert.match(await page.evaluate(() => window.shownNext), /^test card/, 'a task ran before the picture showed');
  assert.deepEqual(page.errors, []);
  await page.close();
});

