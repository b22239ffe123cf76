// Layout: zoom and panning, and what stays in view on a laptop's screen.
// The set-up and the helpers the files share are in support.mjs.
import assert from 'node:assert/strict';

import { decode } from './png.mjs';
import {
  built, canvasRgba, dragFromTo, openPage, openSmallScreen, pointAt,
  replaceText, selectedText, test, zoomLevel,
} from './support.mjs';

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
