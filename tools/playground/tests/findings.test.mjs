// Findings: the warnings, refusals and notes on the commands, shown and exported as
// --check's, and long boxes.
// The set-up and the helpers the files share are in support.mjs.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';

import {
  allowDownloads, downloaded, html, openPage, preview, replaceText,
  selectedText, test, warnings, work,
} from './support.mjs';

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

// The warnings export downloaded into folder, whatever the project names it.
async function downloadedCheck(folder) {
  for (let i = 0; i < 200 && !readdirSync(folder).some((name) => name.endsWith('-check.txt')); i++) {
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return downloaded(path.join(folder, readdirSync(folder).find((name) => name.endsWith('-check.txt'))));
}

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

test('keys typed into a long box show before it is planned: a burst makes one plan, kept once the typing pauses', async () => {
  const page = await openPage();
  await page.$eval('#commands', (e, value) => { e.value = value; e.dispatchEvent(new Event('input')); }, longBox(10000));
  await page.waitForFunction(() => / taken /.test(document.getElementById('summary').textContent));
  // Seven keys at the start of the box in one go, as a fast typist's keys wait for the page.
  const during = await page.$eval('#commands', (box) => {
    window.plans = 0;
    window.writes = 0;
    const summary = document.getElementById('summary');
    new MutationObserver(() => { if (/ taken /.test(summary.textContent)) window.plans++; })
      .observe(summary, { childList: true, characterData: true, subtree: true });
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function counted(...args) { window.writes++; return setItem.apply(this, args); };
    box.focus();
    box.setSelectionRange(0, 0);
    for (const key of 'draw/9\n') {
      box.setRangeText(key, box.selectionStart, box.selectionEnd, 'end');
      box.dispatchEvent(new InputEvent('input', { inputType: 'insertText', data: key }));
    }
    return { summary: summary.textContent, writes: window.writes };
  });
  assert.deepEqual(during, { summary: '8571 taken · 0 refused · 1714 warnings', writes: 0 }, 'nothing planned or kept per key');
  await page.waitForFunction(() => / taken /.test(document.getElementById('summary').textContent) && window.plans > 0);
  assert.equal(await page.$eval('#summary', (e) => e.textContent), '8572 taken · 0 refused · 1714 warnings');
  assert.equal(await page.evaluate(() => window.plans), 1);
  await page.waitForFunction(() => window.writes > 0);
  assert.ok(await page.evaluate(() => JSON.parse(localStorage.getItem('pixelate-playground-setup')).commands
    === document.getElementById('commands').value), 'the box as typed is kept');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a long box is planned a slice at a time: the report says so meanwhile, and a newer text ends the older plan', async () => {
  const page = await openPage();
  const before = await page.$eval('#status', (e) => e.textContent);
  // A long box is planned once the browser has shown it; the newer text comes while the
  // older is being planned.
  const [checking, status] = await page.$eval('#commands', (e, value) => new Promise((resolve) => {
    const summary = document.getElementById('summary');
    new MutationObserver((changes, observer) => {
      observer.disconnect();
      const said = summary.textContent;
      const shown = document.getElementById('status').textContent;
      e.value = `${value}\nhello`;
      e.dispatchEvent(new Event('input'));
      resolve([said, shown]);
    }).observe(summary, { childList: true, characterData: true, subtree: true });
    e.value = value;
    e.dispatchEvent(new Event('input'));
  }), longBox(50000));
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
