// The view of the frame: its zoom, fitted to the stage or a fixed number of screen
// pixels per window pixel, and panning. The canvas is scaled by nearest neighbour, so
// at 1:1, 2:1, 3:1 and on every window pixel is a square of whole screen pixels.
import { $, state } from './page.mjs';
import { showCommandRegion } from './player.mjs';
import { showRegion } from './region.mjs';

// The wheel's steps, in screen pixels per window pixel.
const zoomLevels = [1 / 32, 1 / 16, 1 / 8, 1 / 4, 1 / 3, 1 / 2, 2 / 3, 1, 3 / 2, 2, 3, 4, 6, 8, 12, 16, 24, 32];
const wheelNotch = 50;  // wheel travel, in pixels, that makes one step

let zoom = 'fit';       // 'fit', or the scale kept while the window or the stage changes
let wheelTravel = 0;    // travel of small wheel movements (touchpads) not yet stepped
let pan = null;         // {x, y, left, top}: the pointer and the scroll position where a pan began

// The stage's inner size with any scroll bars taken back: the room the whole frame may fill.
function stageRoom() {
  const stage = $('stage');
  return { width: stage.offsetWidth - 2 * stage.clientLeft, height: stage.offsetHeight - 2 * stage.clientTop };
}

// The scale that shows the whole frame: a whole multiple of its size when small, shrunk when large.
function fitScale() {
  const room = stageRoom();
  const margin = 2 * $('surface').offsetLeft;
  const scale = Math.min((room.width - margin) / state.width, (room.height - margin) / state.height);
  return scale >= 1 ? Math.max(1, Math.min(4, Math.floor(scale))) : Math.max(scale, zoomLevels[0]);
}

// Where window point (x, y) stands, in client pixels from the stage's inner top left.
function frameOrigin() {
  const stage = $('stage');
  const frame = $('frame').getBoundingClientRect();
  const inner = stage.getBoundingClientRect();
  return { x: frame.left - inner.left - stage.clientLeft, y: frame.top - inner.top - stage.clientTop };
}

// Sets the canvas to scale; the window point under the stage point (anchor.x, anchor.y)
// stays under it, the point in the stage's middle when no anchor is given.
function setScale(scale, anchor = null) {
  const stage = $('stage');
  const at = anchor ?? { x: stage.clientWidth / 2, y: stage.clientHeight / 2 };
  const before = frameOrigin();
  const pointX = (at.x - before.x) / state.scale;
  const pointY = (at.y - before.y) / state.scale;
  state.scale = scale;
  $('frame').style.width = `${state.width * scale}px`;
  $('frame').style.height = `${state.height * scale}px`;
  // Whole scroll offsets keep the window's pixels on whole screen pixels.
  const after = frameOrigin();
  stage.scrollLeft = Math.round(stage.scrollLeft + after.x + pointX * scale - at.x);
  stage.scrollTop = Math.round(stage.scrollTop + after.y + pointY * scale - at.y);
  showRegion();
  showCommandRegion();
  showZoom();
}

function showZoom() {
  const scale = state.scale;
  $('zoom-level').textContent = scale >= 1 && Number.isInteger(scale) ? `${scale}:1` : `${Math.round(scale * 1000) / 10}%`;
  for (const [id, value] of [['zoom-fit', 'fit'], ['zoom-1', 1], ['zoom-2', 2], ['zoom-4', 4]]) {
    $(id).setAttribute('aria-pressed', String(zoom === value));
  }
}

// The canvas at the zoom chosen, for the window's size and the stage's room.
export function fitCanvas() {
  setScale(zoom === 'fit' ? fitScale() : zoom);
}

export function zoomTo(value, anchor = null) {
  zoom = value;
  setScale(value === 'fit' ? fitScale() : value, anchor);
}

// The wheel zooms one step per notch at the pointer; Shift+wheel is left to scroll.
function zoomByWheel(event) {
  if (event.shiftKey) return;
  event.preventDefault();
  const travel = event.deltaY * [1, 40, 800][event.deltaMode];
  wheelTravel = Math.abs(travel) >= wheelNotch ? travel : wheelTravel + travel;
  if (Math.abs(wheelTravel) < wheelNotch) return;
  const inward = wheelTravel < 0;
  wheelTravel = 0;
  // The fitted scale is one of the steps, in place of any fixed one close to it.
  const fit = fitScale();
  const levels = [...zoomLevels.filter((level) => Math.abs(level / fit - 1) > 0.05), fit].sort((a, b) => a - b);
  const next = inward ? levels.find((level) => level > state.scale * 1.05)
    : levels.findLast((level) => level < state.scale / 1.05);
  if (next === undefined) return;
  const stage = $('stage');
  const inner = stage.getBoundingClientRect();
  zoomTo(next === fit ? 'fit' : next,
    { x: event.clientX - inner.left - stage.clientLeft, y: event.clientY - inner.top - stage.clientTop });
}

// The middle button drags the frame.
function startPan(event) {
  if (event.button !== 1) return;
  pan = { x: event.clientX, y: event.clientY, left: $('stage').scrollLeft, top: $('stage').scrollTop };
  $('stage').classList.add('panning');
  $('stage').setPointerCapture(event.pointerId);
  event.preventDefault();
}

function movePan(event) {
  if (pan === null) return;
  $('stage').scrollLeft = pan.left - (event.clientX - pan.x);
  $('stage').scrollTop = pan.top - (event.clientY - pan.y);
}

function endPan() {
  pan = null;
  $('stage').classList.remove('panning');
}

export function wireView() {
  const stage = $('stage');
  stage.addEventListener('wheel', zoomByWheel, { passive: false });
  stage.addEventListener('pointerdown', startPan);
  stage.addEventListener('pointermove', movePan);
  stage.addEventListener('pointerup', endPan);
  stage.addEventListener('pointercancel', endPan);
  // No autoscroll or paste from the middle button.
  stage.addEventListener('mousedown', (event) => { if (event.button === 1) event.preventDefault(); });
  $('zoom-fit').onclick = () => zoomTo('fit');
  $('zoom-1').onclick = () => zoomTo(1);
  $('zoom-2').onclick = () => zoomTo(2);
  $('zoom-4').onclick = () => zoomTo(4);
}
