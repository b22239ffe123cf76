// A set-up in the address's fragment: the window size, the commands, the held frames,
// the tick rate and loop, URL-encoded (#window=1920x1080&commands=draw%2F16%2C1&hold=2&rate=10&loop=0), so that the
// page opened with that fragment shows the same run. The picture is not part of it:
// whoever opens the link keeps their own.
import { wasm } from './glue.mjs';
import { $, copyField, showProblem, state } from './page.mjs';

export function setupFragment() {
  const commands = $('commands').value.replace(/\r\n?/g, '\n');
  return `window=${state.width}x${state.height}&commands=${encodeURIComponent(commands)}` +
    `&hold=${encodeURIComponent($('held').value.trim())}&rate=${encodeURIComponent($('rate').value.trim())}` +
    `&loop=${$('loop').checked ? 1 : 0}`;
}

// The set-up a fragment describes: {width, height, commands, held, rate, loop, notes}. A field
// that is missing or not usable is null; each one not usable, and each field not
// known, has a note saying it was ignored. A fragment with none of the fields is not
// a set-up: it is ignored as a whole, with a note.
export function readSetup(fragment) {
  const setup = { width: null, height: null, commands: null, held: null, rate: null, loop: null, notes: [] };
  const text = fragment.replace(/^#/, '');
  if (text === '') return setup;
  const known = ['window', 'commands', 'hold', 'rate', 'loop'];
  const fields = new Map();
  const unknown = [];
  for (const pair of text.split('&')) {
    const at = pair.indexOf('=');
    const key = at < 0 ? pair : pair.slice(0, at);
    if (!known.includes(key)) {
      if (pair !== '') unknown.push(key);
      continue;
    }
    try {
      fields.set(key, decodeURIComponent(pair.slice(at + 1)));
    } catch {
      setup.notes.push(`the link's ${key} field is not URL-encoded text: it was ignored`);
    }
  }
  if (fields.size === 0 && setup.notes.length === 0) {
    setup.notes.push(`the address's fragment "#${quoted(text)}" is not a set-up of this page: it was ignored`);
    return setup;
  }
  for (const key of unknown) setup.notes.push(`the link's "${quoted(key)}" is not known here: it was ignored`);

  if (fields.has('window')) {
    const value = fields.get('window');
    const size = value.match(/^(\d{1,4})x(\d{1,4})$/);
    if (size && wasm.playgroundWindowFits(Number(size[1]), Number(size[2]))) {
      setup.width = Number(size[1]);
      setup.height = Number(size[2]);
    } else {
      setup.notes.push(`the link's window "${quoted(value)}" is not WIDTHxHEIGHT with sides from 1 to 4096: it was ignored`);
    }
  }
  if (fields.has('commands')) setup.commands = fields.get('commands');
  if (fields.has('hold')) {
    const value = fields.get('hold');
    if (/^\d{1,4}$/.test(value) && Number(value) <= 1000) setup.held = Number(value);
    else setup.notes.push(`the link's hold "${quoted(value)}" is not a number of frames from 0 to 1000: it was ignored`);
  }
  if (fields.has('rate')) {
    const value = fields.get('rate');
    if (/^\d{1,2}$/.test(value) && Number(value) >= 1 && Number(value) <= 60) setup.rate = Number(value);
    else {
      setup.notes.push(`the link's rate "${quoted(value)}" is not a number of ticks per second from 1 to 60: ` +
        'it was ignored');
    }
  }
  if (fields.has('loop')) {
    const value = fields.get('loop');
    if (value === '0' || value === '1') setup.loop = value === '1';
    else setup.notes.push(`the link's loop "${quoted(value)}" is not 0 or 1: it was ignored`);
  }
  return setup;
}

// A piece of the address as a note shows it: at most 40 characters.
const quoted = (text) => (text.length > 40 ? `${text.slice(0, 40)}…` : text);

// Firefox opens no address longer than this.
const longestFirefoxAddress = 1048576;

// The set-up's link: the page's address with the set-up as its fragment. The address bar
// is left as it is, so that a reload shows the latest work, not the link's.
export function copyLink() {
  const link = `${location.href.replace(/#.*$/, '')}#${setupFragment()}`;
  if (link.length > longestFirefoxAddress) {
    showProblem(`The link has ${link.length.toLocaleString('en')} characters: Firefox opens none over ` +
      `${longestFirefoxAddress.toLocaleString('en')}. Save keeps the commands as a file.`);
  }
  $('link').value = link;
  copyField('link', 'copy-link');
}

// Takes the set-up out of the address once the page has read it: a reload then shows the
// work as kept, never the link's set-up again.
export function forgetFragment() {
  if (location.hash === '') return;
  try {
    history.replaceState(null, '', location.href.replace(/#.*$/, ''));
  } catch {
    // A browser that refuses to change a file:// page's address: the kept work still
    // wins on reload, as the link then asks before it replaces it.
  }
}

// Whether the set-up brings anything to use.
export const carriesSetup = (setup) =>
  ['width', 'commands', 'held', 'rate', 'loop'].some((key) => setup[key] !== null);
