// A ZIP archive written as it goes: each file's local header and bytes can leave as
// soon as the file is made, and the central directory follows the last one. Files
// are stored, not compressed (PNG is compressed already). Offsets and sizes past
// 32 bits, and more entries than 16 bits hold, take ZIP64 records; the limits are
// parameters so that small archives can exercise those records.
export const zip32Limits = { bytes: 0xffffffff, entries: 0xffff };

// CRC-32 (the ZIP polynomial, reflected) eight bytes a step: table k holds the CRC of a
// byte followed by k zero bytes.
const crcTables = (() => {
  const tables = Array.from({ length: 8 }, () => new Uint32Array(256));
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    tables[0][n] = c;
  }
  for (let n = 0; n < 256; n++)
    for (let k = 1; k < 8; k++) tables[k][n] = tables[0][tables[k - 1][n] & 0xff] ^ (tables[k - 1][n] >>> 8);
  return tables;
})();

export function crc32(bytes) {
  const [t0, t1, t2, t3, t4, t5, t6, t7] = crcTables;
  let c = 0xffffffff;
  let i = 0;
  for (const end = bytes.length - 7; i < end; i += 8) {
    const low = (c ^ (bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 | bytes[i + 3] << 24)) >>> 0;
    c = t7[low & 0xff] ^ t6[(low >>> 8) & 0xff] ^ t5[(low >>> 16) & 0xff] ^ t4[low >>> 24] ^
      t3[bytes[i + 4]] ^ t2[bytes[i + 5]] ^ t1[bytes[i + 6]] ^ t0[bytes[i + 7]];
  }
  for (; i < bytes.length; i++) c = t0[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

const zip64Id = 0x0001;
// A moment as a ZIP says it, in local time: [time, date] in MS-DOS form (two-second steps,
// years from 1980 to 2107; a date outside them is held to the nearest end).
export function dosDateTime(moment) {
  const year = Math.min(2107, Math.max(1980, moment.getFullYear()));
  if (year !== moment.getFullYear()) return year === 1980 ? [0, 0x21] : [0xbf7d, 0xff9f];
  return [moment.getHours() << 11 | moment.getMinutes() << 5 | moment.getSeconds() >> 1,
    (year - 1980) << 9 | (moment.getMonth() + 1) << 5 | moment.getDate()];
}

// A writer: add(name, size, crc) gives the bytes that precede the file's own bytes
// (its local header), finish() the central directory and end records; every file is
// dated at the moment given. Sizes and the archive's length are JavaScript numbers,
// exact to 2^53.
export function zipWriter(limits = zip32Limits, moment = new Date()) {
  const [dosTime, dosDate] = dosDateTime(moment);
  const entries = [];
  let length = 0;  // bytes written so far
  const huge = (value) => value >= limits.bytes;

  function add(name, size, crc) {
    const nameBytes = new TextEncoder().encode(name);
    const wide = huge(size);
    const header = new DataView(new ArrayBuffer(30 + nameBytes.length + (wide ? 20 : 0)));
    header.setUint32(0, 0x04034b50, true);
    header.setUint16(4, wide ? 45 : 20, true);  // version needed; flags 0, method 0 (stored)
    header.setUint16(10, dosTime, true);
    header.setUint16(12, dosDate, true);
    header.setUint32(14, crc, true);
    header.setUint32(18, wide ? 0xffffffff : size, true);
    header.setUint32(22, wide ? 0xffffffff : size, true);
    header.setUint16(26, nameBytes.length, true);
    header.setUint16(28, wide ? 20 : 0, true);
    new Uint8Array(header.buffer).set(nameBytes, 30);
    if (wide) {
      const at = 30 + nameBytes.length;
      header.setUint16(at, zip64Id, true);
      header.setUint16(at + 2, 16, true);
      header.setBigUint64(at + 4, BigInt(size), true);
      header.setBigUint64(at + 12, BigInt(size), true);
    }
    entries.push({ nameBytes, size, crc, offset: length });
    length += header.byteLength + size;
    return new Uint8Array(header.buffer);
  }

  // A central directory entry; the ZIP64 extra field holds, in this order, the sizes
  // and the offset that its 32-bit fields mark as 0xffffffff.
  function centralEntry({ nameBytes, size, crc, offset }) {
    const wide = [...(huge(size) ? [size, size] : []), ...(huge(offset) ? [offset] : [])];
    const extra = wide.length ? 4 + 8 * wide.length : 0;
    const entry = new DataView(new ArrayBuffer(46 + nameBytes.length + extra));
    entry.setUint32(0, 0x02014b50, true);
    entry.setUint16(4, wide.length ? 45 : 20, true);  // made by (MS-DOS attributes)
    entry.setUint16(6, wide.length ? 45 : 20, true);  // needed
    entry.setUint16(12, dosTime, true);
    entry.setUint16(14, dosDate, true);
    entry.setUint32(16, crc, true);
    entry.setUint32(20, huge(size) ? 0xffffffff : size, true);
    entry.setUint32(24, huge(size) ? 0xffffffff : size, true);
    entry.setUint16(28, nameBytes.length, true);
    entry.setUint16(30, extra, true);
    entry.setUint32(42, huge(offset) ? 0xffffffff : offset, true);
    new Uint8Array(entry.buffer).set(nameBytes, 46);
    if (extra) {
      const at = 46 + nameBytes.length;
      entry.setUint16(at, zip64Id, true);
      entry.setUint16(at + 2, extra - 4, true);
      wide.forEach((value, k) => entry.setBigUint64(at + 4 + 8 * k, BigInt(value), true));
    }
    return new Uint8Array(entry.buffer);
  }

  function finish() {
    const central = entries.map(centralEntry);
    const directoryOffset = length;
    const directorySize = central.reduce((n, entry) => n + entry.length, 0);
    const count = entries.length;
    const zip64 = count >= limits.entries || huge(directoryOffset) || huge(directorySize);
    const tail = new DataView(new ArrayBuffer((zip64 ? 56 + 20 : 0) + 22));
    let at = 0;
    if (zip64) {
      tail.setUint32(0, 0x06064b50, true);  // ZIP64 end of central directory record
      tail.setBigUint64(4, 44n, true);      // its size after this field
      tail.setUint16(12, 45, true);
      tail.setUint16(14, 45, true);
      tail.setBigUint64(24, BigInt(count), true);
      tail.setBigUint64(32, BigInt(count), true);
      tail.setBigUint64(40, BigInt(directorySize), true);
      tail.setBigUint64(48, BigInt(directoryOffset), true);
      tail.setUint32(56, 0x07064b50, true);  // its locator
      tail.setBigUint64(64, BigInt(directoryOffset + directorySize), true);
      tail.setUint32(72, 1, true);           // disks
      at = 76;
    }
    tail.setUint32(at, 0x06054b50, true);
    tail.setUint16(at + 8, count >= limits.entries ? 0xffff : count, true);
    tail.setUint16(at + 10, count >= limits.entries ? 0xffff : count, true);
    tail.setUint32(at + 12, huge(directorySize) ? 0xffffffff : directorySize, true);
    tail.setUint32(at + 16, huge(directoryOffset) ? 0xffffffff : directoryOffset, true);
    const bytes = new Uint8Array(directorySize + tail.byteLength);
    let offset = 0;
    for (const entry of central) { bytes.set(entry, offset); offset += entry.length; }
    bytes.set(new Uint8Array(tail.buffer), offset);
    length += bytes.length;
    return bytes;
  }

  return { add, finish, length: () => length };
}

// The files of an archive as a Map of name to bytes, read through its central directory:
// stored files as they are, deflated ones through the browser's decompression. null with
// a problem when the bytes are no archive this reads (ZIP64, encrypted, another method).
export async function readZip(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let end = bytes.length - 22;
  while (end >= 0 && end >= bytes.length - 22 - 0xffff && view.getUint32(end, true) !== 0x06054b50) end--;
  if (end < 0 || end < bytes.length - 22 - 0xffff) return { problem: 'it is not a ZIP archive' };
  const count = view.getUint16(end + 10, true);
  let at = view.getUint32(end + 16, true);
  const files = new Map();
  for (let n = 0; n < count; n++) {
    if (at + 46 > bytes.length || view.getUint32(at, true) !== 0x02014b50) return { problem: 'its directory is damaged' };
    const flags = view.getUint16(at + 8, true);
    const method = view.getUint16(at + 10, true);
    const size = view.getUint32(at + 20, true);
    const nameLength = view.getUint16(at + 28, true);
    const local = view.getUint32(at + 42, true);
    const name = new TextDecoder().decode(bytes.subarray(at + 46, at + 46 + nameLength));
    at += 46 + nameLength + view.getUint16(at + 30, true) + view.getUint16(at + 32, true);
    if (flags & 1 || (method !== 0 && method !== 8) || size === 0xffffffff || local + 30 > bytes.length) {
      return { problem: `${name}: stored in a way this page does not read` };
    }
    const start = local + 30 + view.getUint16(local + 26, true) + view.getUint16(local + 28, true);
    if (start + size > bytes.length) return { problem: `${name}: the archive ends before it` };
    const data = bytes.subarray(start, start + size);
    try {
      files.set(name, method === 0 ? data : new Uint8Array(await new Response(
        new Blob([data]).stream().pipeThrough(new DecompressionStream('deflate-raw'))).arrayBuffer()));
    } catch {
      return { problem: `${name}: its compressed bytes are damaged` };
    }
  }
  return { files };
}
