// The All frames export, off the page's thread: the worker runs a module of its own
// on the page's picture, window and commands, draws each frame as the player does and
// hands the page the ZIP archive in parts as it makes them, one per frame and one for
// the central directory, and on request the whole archive as one Blob with the last
// part. The page answers each part once written; at most `ahead`
// parts wait unanswered, so that a slow disk holds the drawing back, not memory.
import { instantiate, moduleProblem, outputJson, putInput, putText, wasm } from './glue.mjs';
import { frameName, state } from './page.mjs';
import { renderFrame } from './player.mjs';
import { crc32, zipWriter } from './zip.mjs';

let ahead = 1;        // parts that may wait unanswered
let unanswered = 0;
let answered = () => {};

async function send(message) {
  while (unanswered >= ahead) await new Promise((resolve) => { answered = resolve; });
  unanswered++;
  postMessage(message);
}

// The page's set-up in this module: picture (its file as a Blob, or null for the test
// card), window, Initialize and the plan of the run.
async function setUp({ module, picture, width, height, commands, held }) {
  instantiate(module);
  const bytes = picture === null ? null : new Uint8Array(await picture.arrayBuffer());
  if (bytes === null) wasm.playgroundUseTestCard();
  else if (putInput(bytes) === null || !wasm.playgroundLoadPicture(bytes.length)) throw new Error(moduleProblem());
  if (!wasm.playgroundOpenWindow(width, height)) throw new Error(moduleProblem());
  wasm.Initialize();
  putText(commands);
  return outputJson(wasm.playgroundPlan(held)).frames;
}

async function run(job) {
  const planned = await setUp(job);
  if (planned < job.frames) throw new Error(`the run has ${planned} frames here, not ${job.frames}`);
  state.totalFrames = job.frames;
  ahead = job.ahead;
  const zip = zipWriter();
  const kept = [];  // the parts, when the page wants the whole archive at the end
  for (let i = 0; i < job.frames; i++) {
    renderFrame(i);
    // The PNG as it lies in the module's memory (read after the call, which may grow it):
    // the Blob takes its own copy.
    const pointer = wasm.playgroundFramePng();
    const png = new Uint8Array(wasm.memory.buffer, pointer, wasm.playgroundOutputSize());
    const header = zip.add(frameName(i), png.length, crc32(png));
    const part = new Blob([header, png]);
    if (job.whole) kept.push(part);
    await send({ kind: 'part', frames: i + 1, part });
  }
  const directory = new Blob([zip.finish()]);
  // Joining a thousand Blobs takes a tenth of a second: done here, not on the page's thread.
  const whole = job.whole ? new Blob([...kept, directory], { type: 'application/zip' }) : null;
  await send({ kind: 'part', frames: job.frames, part: directory, whole, last: true });
}

// A picture file decoded for the page (decode.mjs): the file as a Blob for the page to
// keep, the picture's pixels and the picture as the window it opens in shows it (the
// given size, or the picture's own window for none), or why it was refused. All that
// takes time with a large picture is done here, off the page's thread.
function decode({ module, bytes, window }) {
  instantiate(module);
  const file = new Blob([bytes]);
  if (putInput(bytes) === null || !wasm.playgroundLoadPicture(bytes.length)) {
    postMessage({ kind: 'failed', problem: moduleProblem() });
    return;
  }
  const width = wasm.playgroundPictureWidth();
  const height = wasm.playgroundPictureHeight();
  const pixels = new Uint8Array(wasm.memory.buffer, wasm.playgroundPicturePixels(), width * height * 4).slice();
  const shown = window ?? { width: wasm.playgroundPictureWindowWidth(), height: wasm.playgroundPictureWindowHeight() };
  // A window of the picture's own size shows its pixels as they are.
  const own = shown.width === width && shown.height === height;
  const pointer = own ? 0 : wasm.playgroundFitPicture(shown.width, shown.height);
  const fitted = pointer === 0 ? null
    : { ...shown, pixels: new Uint8Array(wasm.memory.buffer, pointer, shown.width * shown.height * 4).slice() };
  postMessage({ kind: 'decoded', file, width, height, pixels, fitted },
    fitted === null ? [pixels.buffer] : [pixels.buffer, fitted.pixels.buffer]);
}

self.onmessage = ({ data }) => {
  if (data.kind === 'decode') {
    try {
      decode(data);
    } catch (error) {
      postMessage({ kind: 'failed', problem: error instanceof WebAssembly.RuntimeError
        ? `the library's module stopped (${error.message})` : error.message });
    }
  } else if (data.kind === 'written') {
    unanswered--;
    answered();
  } else if (data.kind === 'start') {
    run(data).catch((error) => postMessage({ kind: 'failed', problem: error instanceof WebAssembly.RuntimeError
      ? `the library's module stopped (${error.message})` : error.message }));
  }
};
