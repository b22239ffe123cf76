// Never losing an author's work: the command box's history (undo and redo over typed and
// page-made changes alike), the set-up kept in the browser across reloads (the picture too,
// in IndexedDB where the browser has it), Open and Save of a commands file, a project's
// pixelate.toml opened for its window, and a warning before leaving only when something
// would be lost.
import { wasm } from './glue.mjs';
import { $, longBox, showNotice, state } from './page.mjs';

const box = () => $('commands');

// ---- Undo and redo over the command box -----------------------------------------------

// Each entry is the box after a change: {text, start, end, typed}. Typing within a second
// of the last key is one step; every change the page makes is a step of its own.
const boxHistory = { entries: [], at: -1, typedAt: 0 };
const historyLength = 500;
const historyCharacters = 64 * 2 ** 20;  // a box of megabytes keeps fewer steps, not gigabytes
let boxChanged = () => {};

// Starts the history at what the box holds now; changed() runs after every change from here on.
export function startHistory(changed) {
  boxChanged = changed;
  boxHistory.entries = [{ ...selectionOf(), typed: false }];
  boxHistory.at = 0;
}

function selectionOf() {
  const b = box();
  return { text: b.value, start: b.selectionStart, end: b.selectionEnd };
}

function push(entry) {
  boxHistory.entries.splice(boxHistory.at + 1);
  boxHistory.entries.push(entry);
  let characters = boxHistory.entries.reduce((sum, e) => sum + e.text.length, 0);
  while (boxHistory.entries.length > 1 &&
         (boxHistory.entries.length > historyLength || characters > historyCharacters)) {
    characters -= boxHistory.entries.shift().text.length;
  }
  boxHistory.at = boxHistory.entries.length - 1;
}

// The box's input event: what the author typed, pasted or cut.
export function recordTyping() {
  const now = Date.now();
  const entry = { ...selectionOf(), typed: true };
  const last = boxHistory.entries[boxHistory.at];
  if (last?.typed && now - boxHistory.typedAt < 1000 && boxHistory.at === boxHistory.entries.length - 1) {
    boxHistory.entries[boxHistory.at] = entry;
  } else {
    push(entry);
  }
  boxHistory.typedAt = now;
  keepHistorySoon();
  boxChanged();
}

// A change the page makes to the box, as one step that undo takes back; the given part is selected.
export function setBoxText(text, selectFrom = text.length, selectTo = selectFrom) {
  const b = box();
  if (b.value === text) {
    b.setSelectionRange(selectFrom, selectTo);
    return;
  }
  b.value = text;
  b.setSelectionRange(selectFrom, selectTo);
  push({ text, start: selectFrom, end: selectTo, typed: false });
  keepHistorySoon();
  boxChanged();
}

function restore() {
  const entry = boxHistory.entries[boxHistory.at];
  box().value = entry.text;
  box().setSelectionRange(entry.start, entry.end);
  boxHistory.typedAt = 0;
  keepHistorySoon();
  boxChanged();
}

export function undo() {
  if (boxHistory.at <= 0) return false;
  boxHistory.at--;
  restore();
  return true;
}

export function redo() {
  if (boxHistory.at >= boxHistory.entries.length - 1) return false;
  boxHistory.at++;
  restore();
  return true;
}

// Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo, in the box and wherever no other field
// has the focus (a field keeps its own undo).
export function historyKey(event) {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return;
  const target = event.target;
  const field = target instanceof HTMLTextAreaElement ||
    (target instanceof HTMLInputElement && target.type !== 'checkbox');
  if (field && target !== box()) return;
  const key = event.key.toLowerCase();
  const undoing = key === 'z' && !event.shiftKey;
  const redoing = (key === 'z' && event.shiftKey) || key === 'y';
  if (!undoing && !redoing) return;
  event.preventDefault();
  if (undoing) undo(); else redo();
}

// ---- The line a command stands on -----------------------------------------------------

// Where line (from 1) of the box starts and ends, as offsets.
export function lineRange(text, line) {
  let start = 0;
  for (let n = 1; n < line; n++) {
    const next = text.indexOf('\n', start);
    if (next < 0) return [text.length, text.length];
    start = next + 1;
  }
  const end = text.indexOf('\n', start);
  return [start, end < 0 ? text.length : end];
}

// Selects line (from 1) in the box and scrolls it into view; the box takes the focus
// only when asked, so that keys meant for the player never type over the line.
export function selectLine(line, { focus = true } = {}) {
  const b = box();
  const [start, end] = lineRange(b.value, line);
  if (focus) b.focus();
  b.setSelectionRange(start, end);
  const lineHeight = parseFloat(getComputedStyle(b).lineHeight) || 18;
  b.scrollTop = Math.max(0, (line - 2) * lineHeight);
}

// The command as a line of the box: the line (from 1) that holds exactly it, else it is
// added as a new last line. The line's number.
export function addOrSelectLine(command) {
  const lines = box().value.split('\n');
  const at = lines.findIndex((line) => line.replace(/\r$/, '').trim() === command);
  if (at >= 0) {
    selectLine(at + 1, { focus: false });
    return at + 1;
  }
  const kept = box().value.replace(/\s*$/, '');
  const text = kept === '' ? command : `${kept}\n${command}`;
  setBoxText(text, text.length - command.length, text.length);
  return text.split('\n').length;
}

// ---- The set-up kept across reloads ---------------------------------------------------

const setupKey = 'pixelate-playground-setup';
// What could not be kept in the browser: leaving then loses it.
const unkept = { setup: false, picture: false, held: false };

// Nothing is kept until the last visit's set-up has been read back ('off'); then every
// change is kept ('on'), unless something else is shown over the kept work, such as a
// link's set-up ('held'): the kept work stays as it was, and leaving warns once a
// change has been made that is not kept.
let keeping = 'off';
export function startKeeping() {
  keeping = 'on';
  unkept.held = false;
}

// Nothing is kept while the kept work is being read back.
export function suspendKeeping() { keeping = 'off'; }

export function holdKeeping() {
  keeping = 'held';
  unkept.held = false;
}

export const keepingHeld = () => keeping === 'held';

// The set-up as the page shows it: what is kept, and what a link carries.
export const setupOf = () => ({
  commands: box().value, width: state.width, height: state.height,
  held: $('held').value, rate: $('rate').value, loop: $('loop').checked, region: state.region,
});

export function keepSetup() {
  clearTimeout(setupTimer);
  if (keeping !== 'on') {
    if (keeping === 'held') unkept.held = true;
    return;
  }
  // Writing a long box takes longer than a frame: it is kept once the typing pauses, and
  // as the page goes (keepSetupNow).
  if (box().value.length > longBox) {
    setupTimer = setTimeout(keepSetupNow, 300);
    return;
  }
  keepSetupNow();
}

let setupTimer = 0;
export function keepSetupNow() {
  clearTimeout(setupTimer);
  if (keeping !== 'on') return;
  try {
    localStorage.setItem(setupKey, JSON.stringify(setupOf()));
    unkept.setup = false;
  } catch {
    unkept.setup = true;
  }
  sayWhatIsNotKept();
}

// What the browser refused to keep is said as soon as it refuses, and no longer once it keeps it.
let notKeptSaid = null;
function sayWhatIsNotKept() {
  const refused = [unkept.setup && 'the set-up', unkept.picture && 'the picture'].filter(Boolean);
  const text = refused.length === 0 ? null : `This browser is not keeping ${refused.join(' or ')} now: it refused to ` +
    'store it (its storage is full, or turned off as in a private window). Save keeps the work as a file.';
  if (text === notKeptSaid) return;
  notKeptSaid = text;
  showNotice('storage', text);
}

// Calls changed when another tab of this page keeps a set-up other than the one shown here,
// while this tab keeps its own: the two would otherwise mix.
export function whenKeptElsewhere(changed) {
  window.addEventListener('storage', (event) => {
    if (event.key !== setupKey || keeping !== 'on' || event.newValue === null) return;
    if (event.newValue !== JSON.stringify(setupOf())) changed();
  });
}

// The set-up kept last, or null.
export function keptSetup() {
  try {
    const setup = JSON.parse(localStorage.getItem(setupKey) ?? 'null');
    return setup !== null && typeof setup === 'object' && typeof setup.commands === 'string' ? setup : null;
  } catch {
    return null;
  }
}

// The page's IndexedDB: the picture shown, and the command box's history.
function keptStore(name, mode, use) {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open('pixelate-playground', 2);
    request.onupgradeneeded = () => {
      for (const store of ['picture', 'history']) {
        if (!request.result.objectStoreNames.contains(store)) request.result.createObjectStore(store);
      }
    };
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const transaction = request.result.transaction(name, mode);
      const result = use(transaction.objectStore(name));
      transaction.oncomplete = () => { request.result.close(); resolve(result.result); };
      transaction.onerror = () => { request.result.close(); reject(transaction.error); };
    };
  });
}

// Keeps the picture (a Blob and its name; null for the test card) for the next visit.
export async function keepPicture(name, blob) {
  if (keeping !== 'on') {
    if (keeping === 'held') unkept.held = true;
    return;
  }
  try {
    await keptStore('picture', 'readwrite',
      (store) => (blob === null ? store.delete('shown') : store.put({ name, blob }, 'shown')));
    unkept.picture = false;
  } catch {
    unkept.picture = blob !== null;
  }
  sayWhatIsNotKept();
}

// The picture kept last as a File, or null.
export async function keptPicture() {
  try {
    const kept = await keptStore('picture', 'readonly', (store) => store.get('shown'));
    return kept?.blob ? new File([kept.blob], kept.name) : null;
  } catch {
    return null;
  }
}

// The box's history is kept half a second after the last change, and as the page goes.
let historyTimer = 0;
function keepHistorySoon() {
  clearTimeout(historyTimer);
  historyTimer = setTimeout(keepHistory, 500);
}

export async function keepHistory() {
  clearTimeout(historyTimer);
  if (keeping !== 'on') return;
  try {
    await keptStore('history', 'readwrite', (store) => store.put({ entries: boxHistory.entries, at: boxHistory.at }, 'box'));
  } catch {
    // The history is a comfort: without it, a reload starts a new one at the kept box.
  }
}

const isEntry = (e) => typeof e?.text === 'string' && Number.isInteger(e.start) && Number.isInteger(e.end);

// The history kept with the box's text, taken up if its current step is that text and the
// box has not changed since; otherwise the history starts afresh at the text.
export async function restoreHistory(text) {
  let kept = null;
  try {
    kept = await keptStore('history', 'readonly', (store) => store.get('box'));
  } catch {
    return;
  }
  const entries = Array.isArray(kept?.entries) ? kept.entries : [];
  if (!entries.every(isEntry) || !Number.isInteger(kept?.at) || entries[kept.at]?.text !== text || box().value !== text) return;
  boxHistory.entries = entries.map(({ text: t, start, end }) => ({ text: t, start, end, typed: false }));
  boxHistory.at = kept.at;
}

// Leaving the page loses work only what the browser could not keep.
export function warnIfLosing(event) {
  if (!unkept.setup && !unkept.picture && !unkept.held) return;
  event.preventDefault();
  event.returnValue = '';
}

// ---- Files: a commands file opened and saved, a project's pixelate.toml --------------

// A project's settings file as the page reads it: only `window = "WIDTHxHEIGHT"`, the one
// setting, with comments and blank lines. {width, height} or {problem} naming file, line and key.
export function readSettings(text, name) {
  let window = null;
  const lines = text.split('\n');
  for (let i = 0; i < lines.length; i++) {
    const line = lines[i].replace(/\r$/, '');
    if (/^\s*(#.*)?$/.test(line)) continue;
    const pair = line.match(/^\s*([A-Za-z0-9_-]+)\s*=\s*(.*?)\s*(#[^"']*)?$/);
    if (!pair) return { problem: `${name}:${i + 1}: not a line this page reads; it reads window = "WIDTHxHEIGHT"` };
    if (pair[1] !== 'window') {
      return { problem: `${name}:${i + 1}: ${pair[1]}: not a setting here; the one known is window` };
    }
    const size = pair[2].match(/^(["'])(\d{1,4})x(\d{1,4})\1$/);
    if (!size || !wasm.playgroundWindowFits(Number(size[2]), Number(size[3]))) {
      const rule = 'must be a text "WIDTHxHEIGHT", each side 1 to 4096, such as "1920x1080"';
      return { problem: `${name}:${i + 1}: window: ${rule}` };
    }
    window = { width: Number(size[2]), height: Number(size[3]) };
  }
  return window ?? { problem: `${name}: it sets no window` };
}

// A file opened from the Commands section: a project's pixelate.toml sets the window
// (openWindow(width, height)); any other file's text replaces the box, as one undoable step.
export async function openCommandsFile(file, openWindow, showProblem) {
  if (!file) return;
  const text = await file.text();
  if (/\.toml$/i.test(file.name)) {
    const settings = readSettings(text, file.name);
    if (settings.problem) showProblem(`${settings.problem}.`);
    else openWindow(settings.width, settings.height);
    return;
  }
  setBoxText(text.replace(/\r\n/g, '\n'), 0, 0);
}
