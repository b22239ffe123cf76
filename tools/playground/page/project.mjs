// A project as a file: Save writes a ZIP archive of the folder pixelate-preview works in,
// and Open reads one back whole.
//   pixelate.toml    the window, as every tool reads it: window = "1920x1080"
//   commands.txt     the command box
//   PICTURE          the picture shown, under its own name (none for the test card)
//   playground.json  what only the page has: {picture, hold, rate, loop, region}
import { crc32, readZip, zip32Limits, zipWriter } from './zip.mjs';
import { $, download, state } from './page.mjs';
import { regionOf } from './region.mjs';
import { readSettings } from './session.mjs';

const settingsName = 'pixelate.toml';
const commandsEntry = 'commands.txt';
const pageEntry = 'playground.json';

// The picture's name in the archive: its own, without folders, apart from the other files.
function pictureEntry(name) {
  const base = name.replace(/^.*[\\/]/, '').replace(/^\.+/, '') || 'picture';
  return [settingsName, commandsEntry, pageEntry].includes(base) ? `picture-${base}` : base;
}

// The project shown, as the archive's bytes (a Blob).
export async function projectArchive() {
  const encode = (text) => new TextEncoder().encode(text);
  const picture = state.pictureFile ? pictureEntry(state.pictureName) : null;
  const files = [
    [settingsName, encode(`# the game's window, for every pixelate tool\nwindow = "${state.width}x${state.height}"\n`)],
    [commandsEntry, encode($('commands').value)],
    [pageEntry, encode(`${JSON.stringify({
      picture, hold: $('held').value, rate: $('rate').value, loop: $('loop').checked, region: state.region,
    }, null, 2)}\n`)],
  ];
  if (picture) files.push([picture, new Uint8Array(await state.pictureFile.arrayBuffer())]);
  const zip = zipWriter(zip32Limits);
  const parts = [];
  for (const [name, bytes] of files) parts.push(zip.add(name, bytes.length, crc32(bytes)), bytes);
  parts.push(zip.finish());
  return new Blob(parts, { type: 'application/zip' });
}

export async function saveProject(name) {
  download(await projectArchive(), name, 'application/zip');
}

// A project archive read: {width, height, commands, held, rate, loop, region, picture: File
// or null}, or {problem} naming the file and what is wrong. What playground.json lacks, or
// has out of range, takes the page's default.
export async function readProject(file) {
  const read = await readZip(new Uint8Array(await file.arrayBuffer()));
  if (read.problem) return { problem: `${file.name}: ${read.problem}` };
  const text = (name) => (read.files.has(name) ? new TextDecoder().decode(read.files.get(name)) : null);
  const commands = text(commandsEntry);
  const settingsText = text(settingsName);
  if (commands === null || settingsText === null) {
    return { problem: `${file.name}: a project holds ${settingsName} and ${commandsEntry}; it has not both` };
  }
  const settings = readSettings(settingsText, `${file.name}/${settingsName}`);
  if (settings.problem) return { problem: settings.problem };
  let page = {};
  try {
    page = JSON.parse(text(pageEntry) ?? '{}') ?? {};
  } catch {
    return { problem: `${file.name}: ${pageEntry} is not JSON` };
  }
  const count = (value, low, high, fallback) => (/^\d{1,4}$/.test(String(value)) && Number(value) >= low &&
    Number(value) <= high ? String(Number(value)) : fallback);
  const picture = typeof page.picture === 'string' && read.files.has(page.picture)
    ? new File([read.files.get(page.picture)], page.picture) : null;
  return {
    width: settings.width, height: settings.height, commands: commands.replace(/\r\n/g, '\n'),
    held: count(page.hold, 0, 1000, '2'), rate: count(page.rate, 1, 60, '10'), loop: page.loop === true,
    region: regionOf(page.region), picture,
  };
}
