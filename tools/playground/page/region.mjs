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

const sides = ['left', 'top', 'right', 'bottom'];

// Shows the region on the frame and in the command. The fields are written only when the
// region came from elsewhere (a drag, a nudge, Whole window): what an author types is left as typed.
export function showRegion({ fromFields = false } = {}) {
  const box = $('box');
  const r = state.region;
  const scale = state.scale;
  if (!fromFields) {
    for (const id of sides) {
      $(id).value = r ? r[id] : '';
      markField(id, false);
    }
  }
  $('region-xy').textContent = r ? `x ${r.left} · y ${r.top}` : '';
  $('region-wh').textContent = r ? `w ${r.right - r.left + 1} · h ${r.bottom - r.top + 1}` : '';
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
  focusRegion();
}

// The region takes the keys after a press on the picture: arrows nudge it, and no field
// the author was typing in before goes on taking them. With no region, the page has them.
function focusRegion() {
  if (state.region) $('box').focus({ preventScroll: true });
  else if (document.activeElement instanceof HTMLElement) document.activeElement.blur();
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

export function endDrag() {
  if (drag === null) return;
  if (drag.moved) regionChanged();
  drag = null;
  focusRegion();
}

function markField(id, invalid) {
  $(id).classList.toggle('invalid', invalid);
  if (invalid) $(id).setAttribute('aria-invalid', 'true'); else $(id).removeAttribute('aria-invalid');
}

// What a typed side is: 'valid' (a whole number in 32 bits, as the command's field
// reads it), 'partial' (empty, or a sign still to be followed by digits) or 'invalid'.
export function sideKind(text) {
  const value = text.trim();
  if (value === '' || value === '-' || value === '+') return 'partial';
  if (!/^[+-]?\d+$/.test(value)) return 'invalid';
  return Math.abs(Number(value)) < 2 ** 31 ? 'valid' : 'invalid';
}

// A region as kept or read from a file: four whole numbers in 32 bits, else null.
export function regionOf(value) {
  const fits = (side) => Number.isInteger(side) && Math.abs(side) < 2 ** 31;
  return value !== null && typeof value === 'object' && sides.every((id) => fits(value[id]))
    ? { left: value.left, top: value.top, right: value.right, bottom: value.bottom } : null;
}

// Typed coordinates are taken as they are once all four are whole numbers (the report
// says what a region outside the window does); all four cleared is no region. Until
// then the region stays as it was, and a value that can never be one is marked.
export function regionFromFields() {
  const values = sides.map((id) => $(id).value);
  const kinds = values.map(sideKind);
  sides.forEach((id, i) => markField(id, kinds[i] === 'invalid'));
  if (values.every((v) => v.trim() === '')) state.region = null;
  else if (kinds.every((k) => k === 'valid')) {
    const [left, top, right, bottom] = values.map(Number);
    state.region = { left, top, right, bottom };
  } else return;
  showRegion({ fromFields: true });
  regionChanged();
}

// Called when the region or its command changes by the author's hand; main sets it.
let regionChanged = () => {};
export function onRegionChange(callback) { regionChanged = callback; }

// Arrow keys on the focused region move it by a pixel, with Shift by 10, within the window.
export function nudgeRegion(event) {
  const r = state.region;
  const steps = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] }[event.key];
  if (!r || !steps || event.altKey || event.ctrlKey || event.metaKey) return;
  event.preventDefault();
  event.stopPropagation();
  const by = event.shiftKey ? 10 : 1;
  // A region inside the window stays inside; one typed past it moves as asked.
  const within = (low, high, delta, size) => {
    if (low >= 0 && low + delta < 0) return -low;
    if (high <= size - 1 && high + delta > size - 1) return size - 1 - high;
    return delta;
  };
  const dx = within(r.left, r.right, steps[0] * by, state.width);
  const dy = within(r.top, r.bottom, steps[1] * by, state.height);
  state.region = { left: r.left + dx, top: r.top + dy, right: r.right + dx, bottom: r.bottom + dy };
  showRegion();
  regionChanged();
}

export const copyCommand = () => copyField('built', 'copy');
