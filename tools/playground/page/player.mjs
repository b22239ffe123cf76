// The player: the run the module plans from the commands, each frame drawn as a host
// draws it (Message, Timer, paint, Draw), stepping and playback. It reads no command
// text itself: what a text does and where a frame stands come from the module.
import { guarded, outputJson, putText, wasm } from './glue.mjs';
import { $, longBox, maxFrames, state } from './page.mjs';
import { showChecking, showSummary } from './findings.mjs';
import { showReport } from './report.mjs';

export function heldFrames() {
  const held = Number($('held').value);
  return Number.isInteger(held) && held >= 0 && held <= 1000 ? held : 2;
}

// The module plans the run a slice at a time, so that a long box never holds the page
// up: it plans for at most sliceMs, the page answers what waits, and it plans on. A box
// of a few thousand lines, or one changed by a key, is planned in the first slice. A
// short box is planned before planRun returns; a long one once the browser has painted
// what changed it, so that keys typed in a burst each show at once and make one plan.
// The page keeps showing the last plan until the new one is made.
const sliceMs = 10;
let planning = 0;        // the plan under way or asked for; a newer one ends its slices
let whenDone = null;     // {promise, resolve} while a plan is under way or asked for

function planPending() {
  if (whenDone !== null) return;
  let resolve;
  const promise = new Promise((r) => { resolve = r; });
  whenDone = { promise, resolve };
}

export function planRun() {
  const text = $('commands').value;
  if (text.length <= longBox) {
    planNow(text);
    return;
  }
  const job = ++planning;
  planPending();
  requestAnimationFrame(() => setTimeout(() => { if (job === planning) planNow($('commands').value); }));
}

function planNow(text) {
  // The module leaves out blank lines and comments, as pixelate-preview --check does.
  putText(text);
  const lines = wasm.playgroundPlanStart(heldFrames());
  const job = ++planning;
  planSlice(job, lines, true);
}

function planSlice(job, lines, first) {
  if (job !== planning) return;
  const start = performance.now();
  let done = false;
  guarded(() => {
    while (!(done = wasm.playgroundPlanContinue(256) === 1) && performance.now() - start < sliceMs);
    if (done) showPlan(outputJson(wasm.playgroundPlanFinish()));
  });
  if (done || job !== planning) return;
  planPending();
  if (first) showChecking(lines);
  setTimeout(() => planSlice(job, lines, false));
}

// Settles once the box's plan is made (at once when none is under way).
export const planned = () => whenDone?.promise ?? Promise.resolve();

// The plan's totals ({frames, commands, taken, refused, warnings, notes, firstTaken}),
// its report and the first frame.
function showPlan(plan) {
  state.plan = plan;
  state.totalFrames = Math.min(plan.frames, maxFrames);
  shownReport = null;
  showSummary(plan);
  showReport(showCommandFrames);
  $('scrub').max = Math.max(1, state.totalFrames);
  state.shownCommand = -1;
  showFrame(state.totalFrames > 0 ? 0 : -1);
  whenDone?.resolve();
  whenDone = null;
}

// Command index of the plan as the module reports it; the last one asked for is kept.
let shownReport = null;
export function planCommand(index) {
  if (shownReport?.index !== index) shownReport = outputJson(wasm.playgroundPlanCommands(index, 1))[0] ?? null;
  return shownReport;
}

// Where frame index stands in the run, from the module: {command, ticks, held, block}; null if none.
function frameAt(index) {
  if (index < 0 || index >= state.totalFrames) return null;
  const place = outputJson(wasm.playgroundFramePlace(index));
  return place.command < 0 ? null : place;
}

// Draws frame index as a host does. The next frame of the same command follows the
// host's rhythm (Timer, then paint and Draw); any other frame sends the command's
// Message again and ticks to its place first.
export function renderFrame(index) {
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
    wasm.Message(wasm.playgroundPlanText(frame.command));
    for (let t = 0; t < frame.ticks; t++) wasm.Timer();
    state.shownCommand = frame.command;
  }
  wasm.playgroundPaint();
  wasm.Draw();
  state.frame = index;
  return frame;
}

export function showFrame(index) {
  guarded(() => {
    const frame = renderFrame(index);
    if (frame === null) state.frame = -1;
    const canvas = $('frame');
    const pixels = wasm.playgroundFrameRgba();
    const image = new ImageData(new Uint8ClampedArray(wasm.memory.buffer, pixels, state.width * state.height * 4),
      state.width, state.height);
    canvas.getContext('2d').putImageData(image, 0, 0);
    $('scrub').value = index + 1;
    showTime(index);
    showCommandRegion();
    $('status').textContent = frame === null ? 'no frames: the picture as painted' : statusOf(index, frame);
  });
}

// The part of the shown command's region that frames change, outlined.
export function showCommandRegion() {
  const outline = $('command-region');
  const frame = state.frame >= 0 ? frameAt(state.frame) : null;
  const report = frame && planCommand(frame.command);
  outline.style.display = report && report.visibleWidth > 0 ? 'block' : 'none';
  if (outline.style.display === 'none') return;
  const scale = state.scale;
  Object.assign(outline.style, {
    left: `${report.visibleLeft * scale}px`, top: `${report.visibleTop * scale}px`,
    width: `${report.visibleWidth * scale}px`, height: `${report.visibleHeight * scale}px`,
  });
}

// Commands are counted among those the run takes.
function statusOf(index, frame) {
  return `frame ${index + 1}/${state.totalFrames} · command ${planCommand(frame.command).ordinal}/${state.plan.taken}` +
    ` · ${frame.block}${frame.held ? ' · held' : ''}`;
}

// The first frame of the command on line (from 1) of the box, if it is taken.
export function showCommandFrames(line) {
  const index = wasm.playgroundPlanLine(line);
  const command = index >= 0 ? planCommand(index) : null;
  if (!command?.taken || command.firstFrame >= state.totalFrames) return;
  stop();
  showFrame(command.firstFrame);
}

export function step(delta) {
  if (state.totalFrames === 0) return;
  const next = Math.min(state.totalFrames - 1, Math.max(0, state.frame + delta));
  if (next !== state.frame) showFrame(next);
}

export function showFirstFrame() {
  if (state.totalFrames) showFrame(0);
}

// Where the scrubber stands in seconds at the tick rate, of the run's length: a frame a tick.
export function showTime(index = state.frame) {
  const seconds = (frames) => (frames / tickRate()).toFixed(1);
  $('scrub-time').textContent = `${seconds(Math.max(0, index))} s / ${seconds(state.totalFrames)} s`;
}

// ---- Playback ----------------------------------------------------------------------

let lastTick = 0;

function tickRate() {
  const rate = Number($('rate').value);
  return rate >= 1 && rate <= 60 ? rate : 10;
}

export function play() {
  if (state.totalFrames === 0) return;
  if (state.frame >= state.totalFrames - 1) showFrame(0);
  state.playing = true;
  $('play').textContent = 'Pause';
  lastTick = performance.now();
  requestAnimationFrame(animate);
}

export function stop() {
  state.playing = false;
  $('play').textContent = 'Play';
}

export const playOrPause = () => (state.playing ? stop() : play());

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
