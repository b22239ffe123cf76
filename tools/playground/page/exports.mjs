// Exports: the shown frame as the PNG file pixelate-preview writes, every frame in a
// ZIP archive, the contact sheet, which the module makes as the preview does, and the
// command box's warnings and refusals as pixelate-preview --check prints them.
import { cString, guarded, moduleProblem, outputBytes, putText, wasm } from './glue.mjs';
import { $, maxFrames, showProblem, state } from './page.mjs';
import { renderFrame, showFrame, stop } from './player.mjs';

function download(bytes, name, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

const frameName = (index) => `frame-${String(index + 1).padStart(4, '0')}.png`;

function framePng(index) {
  showFrame(index);
  return outputBytes(wasm.playgroundFramePng());
}

export function exportFrame() {
  if (state.frame < 0) return;
  guarded(() => download(framePng(state.frame), frameName(state.frame), 'image/png'));
}

export function exportFrames() {
  stop();
  const shown = state.frame;
  guarded(() => {
    const files = [];
    for (let i = 0; i < state.totalFrames; i++) files.push({ name: frameName(i), bytes: framePng(i) });
    download(zipStored(files), 'frames.zip', 'application/zip');
  });
  if (shown >= 0) showFrame(shown);
}

// A ZIP archive with the files stored, not compressed: PNG is compressed already.
export function zipStored(files) {
  const table = new Uint32Array(256).map((_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c;
  });
  const crc32 = (bytes) => {
    let c = 0xffffffff;
    for (const b of bytes) c = table[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const parts = [];
  const central = [];
  let offset = 0;
  for (const file of files) {
    const name = new TextEncoder().encode(file.name);
    const crc = crc32(file.bytes);
    const header = (signature, extra) => {
      const h = new DataView(new ArrayBuffer(extra ? 46 : 30));
      h.setUint32(0, signature, true);
      let at = 4;
      if (extra) { h.setUint16(at, 20, true); at += 2; }
      h.setUint16(at, 20, true);  // version needed; flags 0, method 0 (stored), time 0
      h.setUint16(at + 8, 0x21, true);  // 1980-01-01
      h.setUint32(at + 10, crc, true);
      h.setUint32(at + 14, file.bytes.length, true);
      h.setUint32(at + 18, file.bytes.length, true);
      h.setUint16(at + 22, name.length, true);
      if (extra) h.setUint32(42, offset, true);
      return new Uint8Array(h.buffer);
    };
    parts.push(header(0x04034b50, false), name, file.bytes);
    central.push(header(0x02014b50, true), name);
    offset += 30 + name.length + file.bytes.length;
  }
  const size = central.reduce((n, part) => n + part.length, 0);
  const end = new DataView(new ArrayBuffer(22));
  end.setUint32(0, 0x06054b50, true);
  end.setUint16(8, files.length, true);
  end.setUint16(10, files.length, true);
  end.setUint32(12, size, true);
  end.setUint32(16, offset, true);
  return new Blob([...parts, ...central, new Uint8Array(end.buffer)]);
}

// Every frame in a grid: the module lays out and writes the sheet pixelate-preview
// writes for the same picture, window and commands.
export function exportSheet() {
  if (state.totalFrames === 0) return;
  if (state.runFrames > maxFrames) {
    showProblem(`A contact sheet takes every frame; this run has ${state.runFrames}, the playground shows ${maxFrames}.`);
    return;
  }
  stop();
  const shown = state.frame;
  guarded(() => {
    if (!wasm.playgroundSheetStart()) {
      showProblem(`No contact sheet: ${moduleProblem()}.`);
      return;
    }
    for (let i = 0; i < state.totalFrames; i++) {
      renderFrame(i);
      wasm.playgroundSheetAdd(i);
    }
    const pointer = wasm.playgroundSheetFinish();
    if (pointer === 0) showProblem(`No contact sheet: ${moduleProblem()}.`);
    else download(outputBytes(pointer), 'sheet.png', 'image/png');
  });
  if (shown >= 0) showFrame(shown);
}

// The name the findings give the command box, as a file name in the compilers' form.
export const commandsName = 'commands';

// The box checked line by line in the current window, as pixelate-preview --check checks
// a file named commands: one "commands:LINE:COLUMN: ..." line per finding.
export function exportCheck() {
  guarded(() => {
    putText(`${commandsName}\n${$('commands').value}`);
    download(new TextEncoder().encode(cString(wasm.playgroundCheck())), `${commandsName}-check.txt`, 'text/plain');
  });
}
