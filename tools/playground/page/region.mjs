// The region editor: a rectangle dragged on the frame, moved and resized by its
// handles or typed, and the command text built from it and the block sizes.
import { $, copyField, state } from './page.mjs';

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

// A press becomes a drag once the pointer has moved this far, in screen pixels: a
// click, or a hand's tremor, leaves the region as it was.
const dragThreshold = 3;

// {mode: 'new' | 'move' | edge name, from: pixel, at: client point, moved, region: region at the start}
let drag = null;

// Whether a pointer event lands on the stage's content rather than on its scroll bars.
function onStageContent(event) {
  const stage = $('stage');
  const inner = stage.getBoundingClientRect();
  const x = event.clientX - inner.left - stage.clientLeft;
  const y = event.clientY - inner.top - stage.clientTop;
  return x >= 0 && y >= 0 && x < stage.clientWidth && y < stage.clientHeight;
}

// A press anywhere on the stage, the margin around the picture too, starts a region
// at the nearest window pixel.
export function startDrag(event) {
  if (event.button !== 0 || !onStageContent(event)) return;
  const edge = event.target.dataset?.edge;
  const mode = edge ?? (event.target === $('box') ? 'move' : 'new');
  drag = { mode, from: pixelAt(event), at: { x: event.clientX, y: event.clientY }, moved: false,
    region: state.region ? { ...state.region } : null };
  $('stage').setPointerCapture(event.pointerId);
  event.preventDefault();
}

export function moveDrag(event) {
  if (drag === null) return;
  if (!drag.moved && Math.hypot(event.clientX - drag.at.x, event.clientY - drag.at.y) < dragThreshold) return;
  drag.moved = true;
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

export const copyCommand = () => copyField('built', 'copy');
