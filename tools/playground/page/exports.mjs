// Exports: the shown frame as the PNG file pixelate-preview writes, every frame in a
// ZIP archive written as the frames come, the contact sheet, which the module makes as
// the preview does, and the command box's warnings and refusals as pixelate-preview
// --check prints them.
import { cString, guarded, moduleBytes, moduleProblem, outputBytes, putText, wasm } from './glue.mjs';
import { $, download, frameName, maxFrames, showProblem, state } from './page.mjs';
import { heldFrames, planCommand, planned, renderFrame, showFrame, stop } from './player.mjs';

// An export's name: the picture's (without its extension) and the first command's text,
// each reduced to letters, digits, "-", "_" and ",": "shot-draw-16,1-frames.zip".
export function exportName(what) {
  const tidy = (text) => text.replace(/[^A-Za-z0-9_,-]+/g, '-').replace(/^-+|-+$/g, '').slice(0, 60);
  const picture = tidy(state.pictureName.replace(/\.[^.]*$/, '')) || 'picture';
  const first = state.plan.firstTaken >= 0 ? planCommand(state.plan.firstTaken) : null;
  return [picture, first ? tidy(first.text) : '', what].filter((part) => part !== '').join('-');
}

function framePng(index) {
  showFrame(index);
  return outputBytes(wasm.playgroundFramePng());
}

export function exportFrame() {
  if (state.frame < 0) return;
  guarded(() => download(framePng(state.frame), `${exportName(frameName(state.frame).replace(/\.png$/, ''))}.png`,
    'image/png'));
}

// ---- All frames: a worker draws and encodes, the page writes the ZIP as it comes ----

let exporting = null;  // the running export: {worker, sink}
let workerUrl = null;

// Where the archive goes: a file the user picks, written part by part where the
// browser offers that; else one download at the end of the whole archive, which the
// worker joins from its parts (Blobs, held by the browser, not the page). null when the
// user dismissed the picker.
async function openSink(name) {
  if (typeof window.showSaveFilePicker === 'function') {
    try {
      const file = await window.showSaveFilePicker({ suggestedName: name,
        types: [{ description: 'ZIP archive', accept: { 'application/zip': ['.zip'] } }] });
      const writable = await file.createWritable();
      return {
        write: (part) => writable.write(part),
        close: () => writable.close(),
        abort: () => writable.abort().catch(() => {}),  // the file is left as it was
        name: file.name,
        whole: false,
      };
    } catch (error) {
      if (error.name === 'AbortError') return null;
    }
  }
  return {
    whole: true,
    write: () => {},
    close: (whole) => download(whole, name, 'application/zip'),
    abort: () => {},
    name,
  };
}

function showExport(text, running) {
  $('export-progress').hidden = false;
  $('export-count').textContent = text;
  $('export-bar').hidden = !running;
  $('export-cancel').hidden = !running;
  $('export-frames').disabled = running;
}

const megabytes = (bytes) => `${(bytes / 1e6).toFixed(bytes < 1e7 ? 1 : 0)} MB`;

// Every frame in a ZIP archive, the frames drawn and encoded by a worker running the
// module, so the page stays responsive; progress shows, Cancel stops and discards.
// A long box still being planned is waited for.
export async function exportFrames() {
  if (exporting !== null) return;
  await planned();
  if (exporting !== null || state.totalFrames === 0) return;
  stop();
  const frames = state.totalFrames;
  const job = {
    kind: 'start', module: moduleBytes(), picture: state.pictureFile, width: state.width, height: state.height,
    commands: $('commands').value, held: heldFrames(), frames, ahead: 4,
  };
  const choosing = { worker: null, sink: null };
  exporting = choosing;
  showExport('choosing where to save…', true);
  const sink = await openSink(`${exportName('frames')}.zip`);
  if (exporting !== choosing || sink === null) {  // cancelled meanwhile, or no file chosen
    sink?.abort();
    if (exporting === choosing) {
      exporting = null;
      $('export-progress').hidden = true;
      $('export-frames').disabled = false;
    }
    return;
  }
  workerUrl ??= URL.createObjectURL(new Blob([$('worker-script').textContent], { type: 'text/javascript' }));
  const worker = new Worker(workerUrl);
  exporting = { worker, sink };
  let written = 0;
  let writing = Promise.resolve();
  const bar = $('export-bar');
  bar.max = frames;
  bar.value = 0;
  showExport(`frame 0 of ${frames}`, true);
  const fail = (problem) => {
    if (exporting?.worker !== worker) return;
    worker.terminate();
    exporting = null;
    sink.abort();
    showExport('', false);
    $('export-progress').hidden = true;
    showProblem(`The frames were not exported: ${problem}.`);
  };
  worker.onerror = (event) => { event.preventDefault(); fail(event.message); };
  worker.onmessage = ({ data }) => {
    if (data.kind === 'failed') { fail(data.problem); return; }
    writing = writing.then(async () => {
      if (exporting?.worker !== worker) return;
      await sink.write(data.part);
      written += data.part.size;
      if (exporting?.worker !== worker) return;
      if (!data.last) {
        worker.postMessage({ kind: 'written' });
        bar.value = data.frames;
        showExport(`frame ${data.frames} of ${frames} · ${megabytes(written)}`, true);
        return;
      }
      worker.terminate();
      await sink.close(data.whole);
      exporting = null;
      showExport(`${sink.name}: ${frames} ${frames === 1 ? 'frame' : 'frames'}, ${megabytes(written)}`, false);
    }).catch((error) => fail(error.message));
  };
  worker.postMessage({ ...job, whole: sink.whole });
}

// Whether an export of all frames is under way: leaving would lose it.
export const exportRunning = () => exporting !== null;

// Stops the running export: the worker ends and what was written is discarded.
export function cancelExport() {
  if (exporting === null) return;
  exporting.worker?.terminate();
  exporting.sink?.abort();
  exporting = null;
  showExport('cancelled: nothing was saved', false);
}

// Every frame in a grid: the module lays out and writes the sheet pixelate-preview
// writes for the same picture, window and commands.
export async function exportSheet() {
  await planned();
  if (state.totalFrames === 0) return;
  if (state.plan.frames > maxFrames) {
    showProblem(`A contact sheet takes every frame; this run has ${state.plan.frames}, the playground shows ${maxFrames}.`);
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
    else download(outputBytes(pointer), `${exportName('sheet')}.png`, 'image/png');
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
    download(new TextEncoder().encode(cString(wasm.playgroundCheck())), `${exportName('check')}.txt`, 'text/plain');
  });
}
