// The region editor: a rectangle dragged on the frame, moved and resized by its
// handles or typed, and the command text built from it and the block sizes.
import { $, state } from './page.mjs';
import { showCommandRegion } from './player.mjs';

// The canvas at a whole multiple of its size when small, shrunk to fit when large.
export function fitCanvas() {
  const stage = $('stage');
  const room = Math.min((stage.clientWidth - 16) / state.width, (stage.clientHeight - 16) / state.height);
  state.scale = room >= 1 ? Math.max(1, Math.min(4, Math.floor(room))) : Math.max(room, 0.05);
  $('frame').style.width = `${state.width * state.scale}px`;
  $('frame').style.height = `${state.height * state.scale}px`;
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

export function showRegion() {
  const box = $('box');
  const r = state.region;
  const scale = state.scale;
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

export function startDrag(event) {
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

export function moveDrag(event) {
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

export function endDrag() { drag = null; }

// Typed coordinates are taken as they are: the report says what a region outside the window does.
export function regionFromFields() {
  const values = ['left', 'top', 'right', 'bottom'].map((id) => $(id).value.trim());
  if (values.every((v) => v === '')) state.region = null;
  else if (values.every((v) => /^-?\d+$/.test(v))) {
    const [left, top, right, bottom] = values.map(Number);
    state.region = { left, top, right, bottom };
  }
  showRegion();
}

// Copies the built command. The selection copy works from file:// pages too; the
// clipboard API is the fallback where the browser refuses it.
export function copyCommand() {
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
