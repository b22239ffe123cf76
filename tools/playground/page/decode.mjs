// Pictures are decoded off the page's thread: a worker runs a module of its own on the
// file's bytes and hands back the pixels, and the picture fitted to its window, so no
// file, however slow to decode or large to fit, stops the page from answering. The
// page's module then takes the pixels as they are.
import { moduleBytes } from './glue.mjs';
import { $ } from './page.mjs';

let decodeUrl = null;
let decoding = null;  // the worker of the latest file

// The file's picture: {file, width, height, pixels, fitted}: the file's bytes as a Blob,
// the module's 0x00RRGGBB pixels as bytes, and {width, height, pixels} of the picture as
// a window shows it (of the given {width, height}, or the picture's own window for
// null); or {problem} saying why the module refused it. The bytes go to the worker.
// A file given while an earlier one is still decoding ends the earlier one's worker:
// its promise never settles.
export function decodeInWorker(bytes, window = null) {
  decoding?.terminate();
  decodeUrl ??= URL.createObjectURL(new Blob([$('worker-script').textContent], { type: 'text/javascript' }));
  const worker = new Worker(decodeUrl);
  decoding = worker;
  return new Promise((resolve) => {
    const end = (result) => {
      worker.terminate();
      if (decoding === worker) decoding = null;
      resolve(result);
    };
    worker.onerror = (event) => { event.preventDefault(); end({ problem: event.message }); };
    worker.onmessage = ({ data }) => end(data.kind === 'decoded' ? data : { problem: data.problem });
    worker.postMessage({ kind: 'decode', module: moduleBytes(), bytes, window }, [bytes.buffer]);
  });
}
