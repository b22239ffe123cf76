// The playground's ZIP writer, apart from the browser: archives it writes are read back
// by Info-ZIP's unzip, which checks every CRC. The ZIP64 records are exercised with
// small limits in place of 2^32 - 1 bytes and 65,535 entries: a size, an offset, the
// directory's place or size, or the count reaching its limit takes them.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, test } from 'node:test';

import { crc32, readZip, zip32Limits, zipWriter } from '../page/zip.mjs';

const work = mkdtempSync(path.join(tmpdir(), 'playground-zip-'));
after(() => rmSync(work, { recursive: true, force: true }));

// Files of the given sizes, each byte telling its file and place apart.
const filesOf = (sizes) => sizes.map((size, n) => ({
  name: `frame-${String(n + 1).padStart(4, '0')}.png`,
  bytes: Uint8Array.from({ length: size }, (_, k) => (k * 7 + n * 13) & 255),
}));

function writeZip(name, files, limits, moment) {
  const zip = zipWriter(limits, moment);
  const parts = [];
  for (const file of files) parts.push(zip.add(file.name, file.bytes.length, crc32(file.bytes)), file.bytes);
  parts.push(zip.finish());
  const archive = Buffer.concat(parts);
  assert.equal(zip.length(), archive.length, 'the writer counts what it gave');
  const file = path.join(work, name);
  writeFileSync(file, archive);
  return { file, archive };
}

const unzip = (...args) => execFileSync('unzip', args, { encoding: 'buffer', stdio: ['ignore', 'pipe', 'pipe'] });

const signatures = (archive) => ({
  zip64End: archive.includes(Buffer.from([0x50, 0x4b, 0x06, 0x06])),
  zip64Locator: archive.includes(Buffer.from([0x50, 0x4b, 0x06, 0x07])),
});

test('CRC-32 is the ZIP polynomial\'s, at every length around the eight-byte step', () => {
  assert.equal(crc32(new TextEncoder().encode('123456789')), 0xcbf43926);
  assert.equal(crc32(new Uint8Array(0)), 0);
  // Against the plain byte-at-a-time form.
  const plain = (bytes) => {
    let c = 0xffffffff;
    for (const b of bytes) {
      c ^= b;
      for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    }
    return (c ^ 0xffffffff) >>> 0;
  };
  for (let length = 1; length <= 40; length++) {
    const bytes = Uint8Array.from({ length }, (_, k) => (k * 97 + length * 31) & 255);
    assert.equal(crc32(bytes), plain(bytes), `length ${length}`);
  }
});

const cases = [
  // name, sizes, limits, whether the end needs the ZIP64 records
  ['small archive: no ZIP64 records', [0, 1, 100, 3000], zip32Limits, false],
  ['no files', [], zip32Limits, false],
  ['count one below the limit', [10, 10], { bytes: 0xffffffff, entries: 3 }, false],
  ['count at the limit', [10, 10, 10], { bytes: 0xffffffff, entries: 3 }, true],
  ['an offset past the limit', [60, 60, 5], { bytes: 100, entries: 0xffff }, true],
  ['a file past the limit', [5, 250, 5], { bytes: 200, entries: 0xffff }, true],
  ['everything past its limit', [40, 130, 0, 170, 90, 3], { bytes: 100, entries: 3 }, true],
];

for (const [name, sizes, limits, zip64] of cases) {
  test(`ZIP writer, ${name}: unzip reads every file back with its CRC`, () => {
    const files = filesOf(sizes);
    const { file, archive } = writeZip(`${name.replace(/\W+/g, '-')}.zip`, files, limits);
    assert.deepEqual(signatures(archive), { zip64End: zip64, zip64Locator: zip64 });
    if (files.length === 0) {
      assert.equal(archive.length, 22, 'an empty archive is its end record');
      return;
    }
    unzip('-tq', file);
    const listing = unzip('-Z1', file).toString().trim().split('\n');
    assert.deepEqual(listing, files.map((f) => f.name));
    for (const f of files) assert.ok(unzip('-p', file, f.name).equals(Buffer.from(f.bytes)), f.name);
  });
}

test('ZIP writer: every file is dated at the moment given, in local time, held within the years a ZIP says', () => {
  const cases = [
    [new Date(2026, 11, 13, 21, 35, 59), '20261213.213558'],  // two-second steps
    [new Date(1980, 0, 1, 0, 0, 0), '19800101.000000'],
    [new Date(1970, 5, 1, 12, 0, 0), '19800101.000000'],
    [new Date(2200, 0, 1, 0, 0, 0), '21071231.235958'],
  ];
  for (const [moment, expected] of cases) {
    const { file } = writeZip('dated.zip', filesOf([3, 4]), zip32Limits, moment);
    const dates = unzip('-Z', '-T', file).toString().split('\n').filter((line) => /frame-/.test(line))
      .map((line) => line.match(/ (\d{8}\.\d{6}) /)[1]);
    assert.deepEqual(dates, [expected, expected], String(moment));
    unzip('-tq', file);
  }
});

test('ZIP reader: reads back what the writer stores and what Info-ZIP deflates; anything else is a problem, never a throw', async () => {
  const files = filesOf([0, 5, 3000]);
  const { file, archive } = writeZip('read.zip', files, zip32Limits);
  const deflated = path.join(work, 'deflated.zip');
  execFileSync('zip', ['-q', '-j', '-9', deflated, file]);  // an archive holding the archive, deflated
  for (const [bytes, expected] of [[archive, files], [readFileSync(deflated), [{ name: 'read.zip', bytes: archive }]]]) {
    const read = await readZip(new Uint8Array(bytes));
    assert.deepEqual([...read.files.keys()], expected.map((f) => f.name));
    for (const f of expected) assert.ok(Buffer.from(read.files.get(f.name)).equals(Buffer.from(f.bytes)), f.name);
  }
  const cut = (n) => archive.subarray(0, archive.length - n);
  for (const [name, bytes] of [['empty', Buffer.alloc(0)], ['text', Buffer.from('PK, but no archive')],
    ['its end cut', cut(5)], ['its directory cut', Buffer.concat([archive.subarray(0, 40), archive.subarray(-22)])]]) {
    const read = await readZip(new Uint8Array(bytes));
    assert.equal(typeof read.problem, 'string', name);
  }
});
