// Focus and keys: which control a key acts on, undo and redo, Preview it.
// The set-up and the helpers the files share are in support.mjs.
import assert from 'node:assert/strict';

import {
  boxText, built, chord, dragBy, openPage, pointAt,
  replaceText, selectedText, test, typeInto,
} from './support.mjs';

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
