// Regions: dragged and adjusted on the frame, started in its margin, typed into the fields.
// The set-up and the helpers the files share are in support.mjs.
import assert from 'node:assert/strict';
import path from 'node:path';

import {
  assertFramesMatch, browserName, built, dragBy, dragFromTo, loadPicture,
  openPage, openSmallScreen, pointAt, previewFrames, replaceText, test,
  typeInto, work, zoomLevel,
} from './support.mjs';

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
