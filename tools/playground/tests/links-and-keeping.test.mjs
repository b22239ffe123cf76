// Links and keeping: what an address carries, what a reload keeps, two tabs, Save and Open.
// The set-up and the helpers the files share are in support.mjs.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';

import {
  allowDownloads, boxText, browserName, built, canvasRgba, chord,
  downloaded, html, leavingWarns, loadPicture, openPage, openSmallScreen,
  preview, replaceText, test, typeInto, unzipStored, warnings,
  work,
} from './support.mjs';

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
