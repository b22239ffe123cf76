// The library's WebAssembly module: the plug-in and the page's host side, and the
// bytes and texts that pass between the page and it.
import { $ } from './page.mjs';

export let wasm = null;  // the instance's exports

let onRestart = () => {};

let pageModuleBytes = null;

// The module's bytes, carried in the page as base64, decoded once.
export function moduleBytes() {
  if (pageModuleBytes === null) {
    const text = atob($('module').textContent.trim());
    pageModuleBytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) pageModuleBytes[i] = text.charCodeAt(i);
  }
  return pageModuleBytes;
}

// The module imports a few WASI calls for stdio it never uses: each answers ENOSYS.
export function instantiate(bytes = moduleBytes()) {
  const module = new WebAssembly.Module(bytes);
  const imports = {};
  for (const i of WebAssembly.Module.imports(module)) (imports[i.module] ??= {})[i.name] = () => 52;
  wasm = new WebAssembly.Instance(module, imports).exports;
  wasm._initialize();
}

// What to do once a trapped module has been started afresh: restart(error).
export function whenRestarted(restart) { onRestart = restart; }

// Runs fn; a trap inside the module (out of memory) starts it afresh.
export function guarded(fn) {
  try {
    return fn();
  } catch (error) {
    if (!(error instanceof WebAssembly.RuntimeError)) throw error;
    instantiate();
    onRestart(error);
    return undefined;
  }
}

const memory = () => new Uint8Array(wasm.memory.buffer);

export function cString(pointer) {
  const bytes = memory();
  let end = pointer;
  while (bytes[end] !== 0) end++;
  return new TextDecoder().decode(bytes.subarray(pointer, end));
}

// Why the module's last call failed.
export const moduleProblem = () => cString(wasm.playgroundProblem());

// The JSON the module left in its output.
export const outputJson = (pointer) => JSON.parse(cString(pointer));

// Copies bytes into the module's input buffer, zero-terminated; null if refused.
export function putInput(bytes) {
  const pointer = wasm.playgroundInput(bytes.length);
  if (pointer === 0) return null;
  memory().set(bytes, pointer);
  return pointer;
}

export const putText = (text) => putInput(new TextEncoder().encode(text));

export function outputBytes(pointer) {
  return memory().slice(pointer, pointer + wasm.playgroundOutputSize());
}
