// pixelate playground: the page is the host. The plug-in and the host's surfaces
// live in the WebAssembly module; this script paints, calls Initialize, Message,
// Timer and Draw, and shows the frame surface. It reads no command text itself:
// what a text does comes from the module's report.
'use strict';

const $ = (id) => document.getElementById(id);
const maxSide = 4096;
const maxFrames = 10000;  // a longer run shows its first frames only

// ---- The module -------------------------------------------------------------

let wasm = null;  // the instance's exports

// The module imports a few WASI calls for stdio it never uses: each answers ENOSYS.
function instantiate() {
  const bytes = Uint8Array.from(atob($('module').textContent.trim()), (c) => c.charCodeAt(0));
  const module = new WebAssembly.Module(bytes);
  const imports = {};
  for (const i of WebAssembly.Module.imports(module)) (imports[i.module] ??= {})[i.name] = () => 52;
  wasm = new WebAssembly.Instance(module, imports).exports;
  wasm._initialize();
}

const memory = () => new Uint8Array(wasm.memory.buffer);

function cString(pointer) {
  const bytes = memory();
  let end = pointer;
  while (bytes[end] !== 0) end++;
  return new TextDecoder().decode(bytes.subarray(pointer, end));
}

// Copies bytes into the module's input buffer, zero-terminated; null if refused.
function putInput(bytes) {
  const pointer = wasm.playgroundInput(bytes.length);
  if (pointer === 0) return null;
  memory().set(bytes, pointer);
  return pointer;
}

const putText = (text) => putInput(new TextEncoder().encode(text));

function outputBytes(pointer) {
  return memory().slice(pointer, pointer + wasm.playgroundOutputSize());
}

// ---- State --------------------------------------------------------------------

const state = {
  pictureName: 'test card',
  width: 640,
  height: 480,
  region: null,      // {left, top, right, bottom}, inclusive, or null for none drawn
  commands: [],      // per line, as the module's plan reports it: {text, taken, frames, ...}
  runFrames: 0,      // the frames of the whole run
  totalFrames: 0,    // the frames the playground shows: the run's, up to maxFrames
  frame: -1,         // index of the frame shown, -1 for the picture alone
  shownCommand: -1,  // the command whose Message the library last took
  playing: false,
};

function showProblem(text) { $('problem').textContent = text; }

// Runs fn; a trap inside the module (out of memory) starts it afresh on the test card.
function guarded(fn) {
  try {
    return fn();
  } catch (error) {
    if (!(error instanceof WebAssembly.RuntimeError)) throw error;
    stop();
    instantiate();
    state.pictureName = 'test card';
    openWindow(640, 480);
    showProblem(`The library's module stopped (${error.message}); it was started again on the test card.`);
    return undefined;
  }
}

// ---- Window and picture -------------------------------------------------------

// A window of width x height: a fresh frame surface, then Initialize, as a host starts.
function openWindow(width, height) {
  if (!wasm.playgroundOpenWindow(width, height)) {
    showProblem(cString(wasm.playgroundProblem()));
    return false;
  }
  if (wasm.Initialize() !== 1) showProblem('Initialize did not bind the page (it returned 0).');
  state.width = width;
  state.height = height;
  $('window-width').value = width;
  $('window-height').value = height;
  const canvas = $('frame');
  canvas.width = width;
  canvas.height = height;
  fitCanvas();
  if (state.region && (state.region.right >= width || state.region.bottom >= height)) state.region = null;
  describePicture();
  planRun();
  return true;
}

function describePicture() {
  const own = `${wasm.playgroundPictureWidth()}×${wasm.playgroundPictureHeight()}`;
  const fitted = own === `${state.width}×${state.height}` || state.pictureName === 'test card'
    ? '' : `, scaled to cover the ${state.width}×${state.height} window and centred`;
  $('picture-info').textContent = state.pictureName === 'test card'
    ? `test card, ${state.width}×${state.height}` : `${state.pictureName}, ${own}${fitted}`;
}

// A picture file: PNG, JPEG, BMP, TGA or GIF, decoded by the module as the preview
// decodes it. A file that is not one, is empty or too large changes nothing.
async function loadFile(file) {
  if (!file) return;
  if (file.size === 0) { showProblem(`${file.name}: the file is empty.`); return; }
  const bytes = new Uint8Array(await file.arrayBuffer());
  guarded(() => {
    if (putInput(bytes) === null || !wasm.playgroundLoadPicture(bytes.length)) {
      showProblem(`${file.name}: ${cString(wasm.playgroundProblem())}. The picture was not changed.`);
      return;
    }
    showProblem('');
    stop();
    state.pictureName = file.name;
    openWindow(wasm.playgroundPictureWidth(), wasm.playgroundPictureHeight());
  });
}

function readSide(input) {
  const value = Number(input.value);
  return Number.isInteger(value) && value >= 1 && value <= maxSide ? value : null;
}

function applyWindowSize() {
  const width = readSide($('window-width'));
  const height = readSide($('window-height'));
  if (width === null || height === null) {
    showProblem(`Each side of the window must be a whole number from 1 to ${maxSide}.`);
    return;
  }
  showProblem('');
  stop();
  guarded(() => openWindow(width, height));
}

// ---- Commands: the module's report, and the run they make ------------------------

function commandLines() {
  return $('commands').value.split('\n').map((line) => line.replace(/\r$/, '')).filter((line) => line.trim() !== '');
}

function heldFrames() {
  const held = Number($('held').value);
  return Number.isInteger(held) && held >= 0 && held <= 1000 ? held : 2;
}

// The module plans the run: per taken command, its walk of block sizes and the held frames.
function planRun() {
  putText(commandLines().join('\n'));
  const plan = JSON.parse(cString(wasm.playgroundPlan(heldFrames())));
  state.commands = plan.commands;
  state.runFrames = plan.frames;
  state.totalFrames = plan.frames;
  const list = $('report');
  list.replaceChildren();
  for (const command of plan.commands) {
    const item = document.createElement('li');
    const code = document.createElement('code');
    code.textContent = command.text;
    item.append(code);
    if (!command.taken) {
      item.append(note('refused', ` — Message does not take it: ${command.refusal}. It is left out.`));
    } else {
      item.className = 'taken';
      item.append(note('muted', ` — blocks ${command.start}${command.end !== command.start ? ` to ${command.end}` : ''}, ${command.frames} frames`));
      for (const warning of command.warnings) item.append(note('warning', `⚠ ${warning}`, true));
    }
    list.append(item);
  }
  if (state.totalFrames > maxFrames) {
    list.append(note('warning', `The run has ${state.totalFrames} frames; the playground shows the first ${maxFrames}.`, true));
    state.totalFrames = maxFrames;
  }
  $('scrub').max = Math.max(1, state.totalFrames);
  state.shownCommand = -1;
  showFrame(state.totalFrames > 0 ? 0 : -1);
}

function note(className, text, block = false) {
  const element = document.createElement(block ? 'div' : 'span');
  element.className = className;
  element.textContent = text;
  return element;
}

// ---- Frames -----------------------------------------------------------------------

// Where frame index stands in the run, from the module: {command, ticks, held, block}; null if none.
function frameAt(index) {
  if (index < 0 || index >= state.totalFrames) return null;
  const place = JSON.parse(cString(wasm.playgroundFramePlace(index)));
  return place.command < 0 ? null : place;
}

// Draws frame index as a host does. The next frame of the same command follows the
// host's rhythm (Timer, then paint and Draw); any other frame sends the command's
// Message again and ticks to its place first.
function renderFrame(index) {
  const frame = frameAt(index);
  if (frame === null) {
    wasm.playgroundPaint();
    return null;
  }
  const previous = state.frame >= 0 ? frameAt(state.frame) : null;
  const follows = previous !== null && index === state.frame + 1 && previous.command === frame.command &&
    state.shownCommand === frame.command;
  if (follows) {
    wasm.Timer();
  } else {
    const pointer = putText(state.commands[frame.command].text);
    wasm.Message(pointer);
    for (let t = 0; t < frame.ticks; t++) wasm.Timer();
    state.shownCommand = frame.command;
  }
  wasm.playgroundPaint();
  wasm.Draw();
  state.frame = index;
  return frame;
}

function showFrame(index) {
  guarded(() => {
    const frame = renderFrame(index);
    if (frame === null) state.frame = -1;
    const canvas = $('frame');
    const pixels = wasm.playgroundFrameRgba();
    const image = new ImageData(new Uint8ClampedArray(wasm.memory.buffer, pixels, state.width * state.height * 4),
      state.width, state.height);
    canvas.getContext('2d').putImageData(image, 0, 0);
    $('scrub').value = index + 1;
    showCommandRegion();
    $('status').textContent = frame === null ? 'no frames: the picture as painted' : statusOf(index, frame);
  });
}

// The part of the shown command's region that frames change, outlined.
function showCommandRegion() {
  const outline = $('command-region');
  const frame = state.frame >= 0 ? frameAt(state.frame) : null;
  const report = frame && state.commands[frame.command];
  outline.style.display = report && report.visibleWidth > 0 ? 'block' : 'none';
  if (outline.style.display === 'none') return;
  Object.assign(outline.style, {
    left: `${report.visibleLeft * scale}px`, top: `${report.visibleTop * scale}px`,
    width: `${report.visibleWidth * scale}px`, height: `${report.visibleHeight * scale}px`,
  });
}

// Commands are counted among those the run takes.
function statusOf(index, frame) {
  const taken = state.commands.filter((command) => command.taken);
  const ordinal = taken.indexOf(state.commands[frame.command]) + 1;
  return `frame ${index + 1}/${state.totalFrames} · command ${ordinal}/${taken.length}` +
    ` · ${frame.block}${frame.held ? ' · held' : ''}`;
}

function step(delta) {
  if (state.totalFrames === 0) return;
  const next = Math.min(state.totalFrames - 1, Math.max(0, state.frame + delta));
  if (next !== state.frame) showFrame(next);
}

// ---- Playback ----------------------------------------------------------------------

let lastTick = 0;

function tickRate() {
  const rate = Number($('rate').value);
  return rate >= 1 && rate <= 60 ? rate : 10;
}

function play() {
  if (state.totalFrames === 0) return;
  if (state.frame >= state.totalFrames - 1) showFrame(0);
  state.playing = true;
  $('play').textContent = 'Pause';
  lastTick = performance.now();
  requestAnimationFrame(animate);
}

function stop() {
  state.playing = false;
  $('play').textContent = 'Play';
}

function animate(now) {
  if (!state.playing) return;
  if (now - lastTick >= 1000 / tickRate() - 1) {
    lastTick = now;
    if (state.frame >= state.totalFrames - 1) {
      if ($('loop').checked) showFrame(0); else { stop(); return; }
    } else {
      step(1);
    }
  }
  requestAnimationFrame(animate);
}

// ---- The region: drag, handles, fields, and the command text built from them -----

let scale = 1;

// The canvas at a whole multiple of its size when small, shrunk to fit when large.
function fitCanvas() {
  const stage = $('stage');
  const room = Math.min((stage.clientWidth - 16) / state.width, (stage.clientHeight - 16) / state.height);
  scale = room >= 1 ? Math.max(1, Math.min(4, Math.floor(room))) : Math.max(room, 0.05);
  $('frame').style.width = `${state.width * scale}px`;
  $('frame').style.height = `${state.height * scale}px`;
  showRegion();
  showCommandRegion();
}

// The window pixel under a pointer event, clamped to the window.
function pixelAt(event) {
  const rect = $('frame').getBoundingClientRect();
  const clamp = (v, size) => Math.min(size - 1, Math.max(0, v));
  return {
    x: clamp(Math.floor((event.clientX - rect.left) / (rect.width / state.width)), state.width),
    y: clamp(Math.floor((event.clientY - rect.top) / (rect.height / state.height)), state.height),
  };
}

function showRegion() {
  const box = $('box');
  const r = state.region;
  for (const id of ['left', 'top', 'right', 'bottom']) $(id).value = r ? r[id] : '';
  box.style.display = r ? 'block' : 'none';
  if (r) {
    Object.assign(box.style, {
      left: `${r.left * scale}px`, top: `${r.top * scale}px`,
      width: `${(r.right - r.left + 1) * scale}px`, height: `${(r.bottom - r.top + 1) * scale}px`,
    });
    $('box-label').textContent = `${r.left},${r.top} – ${r.right},${r.bottom} (${r.right - r.left + 1}×${r.bottom - r.top + 1})`;
  }
  $('built').value = builtCommand();
}

// The command the fields describe: the six-field form, or the two-field form for the whole window.
function builtCommand() {
  const start = $('start-block').value.trim() || '1';
  const end = $('end-block').value.trim() || start;
  const r = state.region;
  return r ? `draw/${start},${end},${r.left},${r.top},${r.right},${r.bottom}` : `draw/${start},${end}`;
}

let drag = null;  // {mode: 'new' | 'move' | edge name, from: pixel, region: region at the start}

function startDrag(event) {
  if (event.button !== 0) return;
  const p = pixelAt(event);
  const edge = event.target.dataset?.edge;
  const mode = edge ?? (event.target === $('box') ? 'move' : 'new');
  drag = { mode, from: p, region: state.region ? { ...state.region } : null };
  if (mode === 'new') state.region = { left: p.x, top: p.y, right: p.x, bottom: p.y };
  $('surface').setPointerCapture(event.pointerId);
  event.preventDefault();
  showRegion();
}

function moveDrag(event) {
  if (drag === null) return;
  const p = pixelAt(event);
  const r0 = drag.region;
  if (drag.mode === 'new') {
    state.region = {
      left: Math.min(drag.from.x, p.x), top: Math.min(drag.from.y, p.y),
      right: Math.max(drag.from.x, p.x), bottom: Math.max(drag.from.y, p.y),
    };
  } else if (drag.mode === 'move') {
    const w = r0.right - r0.left;
    const h = r0.bottom - r0.top;
    const left = Math.min(state.width - 1 - w, Math.max(0, r0.left + p.x - drag.from.x));
    const top = Math.min(state.height - 1 - h, Math.max(0, r0.top + p.y - drag.from.y));
    state.region = { left, top, right: left + w, bottom: top + h };
  } else {
    // A handle moves its edges by as much as the pointer moved, within the window;
    // an edge dragged past the opposite one swaps with it.
    const r = { ...r0 };
    const moved = (edge, delta, size) => Math.min(size - 1, Math.max(0, r0[edge] + delta));
    const dx = p.x - drag.from.x;
    const dy = p.y - drag.from.y;
    if (drag.mode.includes('w')) r.left = moved('left', dx, state.width);
    if (drag.mode.includes('e')) r.right = moved('right', dx, state.width);
    if (drag.mode.includes('n')) r.top = moved('top', dy, state.height);
    if (drag.mode.includes('s')) r.bottom = moved('bottom', dy, state.height);
    state.region = {
      left: Math.min(r.left, r.right), right: Math.max(r.left, r.right),
      top: Math.min(r.top, r.bottom), bottom: Math.max(r.top, r.bottom),
    };
  }
  showRegion();
}

function endDrag() { drag = null; }

// Typed coordinates are taken as they are: the report says what a region outside the window does.
function regionFromFields() {
  const values = ['left', 'top', 'right', 'bottom'].map((id) => $(id).value.trim());
  if (values.every((v) => v === '')) state.region = null;
  else if (values.every((v) => /^-?\d+$/.test(v))) {
    const [left, top, right, bottom] = values.map(Number);
    state.region = { left, top, right, bottom };
  }
  showRegion();
}

function setCommands(text) {
  $('commands').value = text;
  stop();
  planRun();
}

// Copies the built command. The selection copy works from file:// pages too; the
// clipboard API is the fallback where the browser refuses it.
function copyCommand() {
  const done = (text) => {
    $('copy').textContent = text;
    setTimeout(() => { $('copy').textContent = 'Copy'; }, 1500);
  };
  $('built').select();
  if (document.execCommand('copy')) {
    done('Copied');
  } else {
    navigator.clipboard.writeText($('built').value).then(() => done('Copied'), () => done('Select and copy'));
  }
}

// ---- Export ------------------------------------------------------------------------------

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

function exportFrame() {
  if (state.frame < 0) return;
  guarded(() => download(framePng(state.frame), frameName(state.frame), 'image/png'));
}

function exportFrames() {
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
function zipStored(files) {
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
function exportSheet() {
  if (state.totalFrames === 0) return;
  if (state.runFrames > maxFrames) {
    showProblem(`A contact sheet takes every frame; this run has ${state.runFrames}, the playground shows ${maxFrames}.`);
    return;
  }
  stop();
  const shown = state.frame;
  guarded(() => {
    if (!wasm.playgroundSheetStart()) {
      showProblem(`No contact sheet: ${cString(wasm.playgroundProblem())}.`);
      return;
    }
    for (let i = 0; i < state.totalFrames; i++) {
      renderFrame(i);
      wasm.playgroundSheetAdd(i);
    }
    const pointer = wasm.playgroundSheetFinish();
    if (pointer === 0) showProblem(`No contact sheet: ${cString(wasm.playgroundProblem())}.`);
    else download(outputBytes(pointer), 'sheet.png', 'image/png');
  });
  if (shown >= 0) showFrame(shown);
}

// ---- Wiring ---------------------------------------------------------------------------------

function isTyping(target) {
  return target instanceof HTMLTextAreaElement ||
    (target instanceof HTMLInputElement && !['range', 'checkbox', 'button'].includes(target.type));
}

function wire() {
  $('open').onclick = () => $('file').click();
  $('file').onchange = () => { loadFile($('file').files[0]); $('file').value = ''; };
  $('card').onclick = () => {
    stop();
    showProblem('');
    wasm.playgroundUseTestCard();
    state.pictureName = 'test card';
    guarded(() => openWindow(state.width, state.height));
  };
  $('window-apply').onclick = applyWindowSize;
  for (const id of ['window-width', 'window-height']) $(id).onkeydown = (e) => { if (e.key === 'Enter') applyWindowSize(); };
  $('window-picture').onclick = () => {
    $('window-width').value = wasm.playgroundPictureWidth();
    $('window-height').value = wasm.playgroundPictureHeight();
    applyWindowSize();
  };

  const stage = $('stage');
  stage.ondragover = (e) => { e.preventDefault(); stage.classList.add('dropping'); };
  stage.ondragleave = () => stage.classList.remove('dropping');
  stage.ondrop = (e) => { e.preventDefault(); stage.classList.remove('dropping'); loadFile(e.dataTransfer.files[0]); };

  const surface = $('surface');
  surface.addEventListener('pointerdown', startDrag);
  surface.addEventListener('pointermove', moveDrag);
  surface.addEventListener('pointerup', endDrag);
  surface.addEventListener('pointercancel', endDrag);
  for (const id of ['left', 'top', 'right', 'bottom']) $(id).oninput = regionFromFields;
  for (const id of ['start-block', 'end-block']) $(id).oninput = showRegion;
  $('copy').onclick = copyCommand;
  $('use').onclick = () => setCommands($('built').value);
  $('add').onclick = () => setCommands(`${$('commands').value.replace(/\s*$/, '')}\n${$('built').value}`.trim());
  $('whole').onclick = () => { state.region = null; showRegion(); };

  $('commands').oninput = () => { stop(); planRun(); };
  $('held').oninput = () => { stop(); planRun(); };
  $('play').onclick = () => (state.playing ? stop() : play());
  $('first').onclick = () => { stop(); if (state.totalFrames) showFrame(0); };
  $('prev').onclick = () => { stop(); step(-1); };
  $('next').onclick = () => { stop(); step(1); };
  $('scrub').oninput = () => { stop(); showFrame(Number($('scrub').value) - 1); };
  document.addEventListener('keydown', (e) => {
    if (isTyping(e.target) || e.altKey || e.ctrlKey || e.metaKey) return;
    if (e.key === 'ArrowRight') { stop(); step(1); } else if (e.key === 'ArrowLeft') { stop(); step(-1); } else if (e.key === 'Home') {
      stop();
      if (state.totalFrames) showFrame(0);
    } else if (e.key === ' ') { state.playing ? stop() : play(); } else return;
    e.preventDefault();
  });
  $('export-frame').onclick = exportFrame;
  $('export-frames').onclick = exportFrames;
  $('export-sheet').onclick = exportSheet;
  window.addEventListener('resize', fitCanvas);
}

instantiate();
wire();
openWindow(640, 480);
