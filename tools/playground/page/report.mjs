// The command report: a row per command line of the box, with what Message makes of it.
// A box may hold hundreds of thousands of lines, so the list makes only the rows in view
// and a margin either side, asking the module for just those, and keeps the room of the
// others as space above and below them.
import { outputJson, wasm } from './glue.mjs';
import { placeFinding } from './findings.mjs';
import { $, maxFrames, note, state } from './page.mjs';

const margin = 30;  // rows made past the view at either end
let rowHeight = 0;  // a row of one line, as measured: the room kept for each row not made
let showCommand = () => {};
let drawing = false;
let shown = { first: 0, last: 0 };  // the rows made

// The report's row for a command of the plan (the module's JSON of it).
function row(command) {
  const item = document.createElement('li');
  item.dataset.index = command.index;
  const code = document.createElement('code');
  code.textContent = command.cut ? `${command.text}…` : command.text;
  item.append(code);
  if (command.cut) item.append(note('muted', ` (${command.characters} characters)`));
  if (!command.taken) {
    item.append(note('refused', ` — Message does not take it: ${command.refusal}. It is left out.`));
  } else {
    item.className = 'taken';
    item.append(note('muted', ` — blocks ${command.start}${command.end !== command.start ? ` to ${command.end}` : ''}, ${command.frames} frame${command.frames === 1 ? '' : 's'}`));
  }
  // The module's warnings, about refused texts too (a zero byte ends a text wherever it stands).
  for (const warning of command.warnings) item.append(note('warning', `⚠ ${warning}`, true));
  for (const text of command.notes) item.append(note('note', `ℹ ${text}`, true));
  placeFinding(item, command, showCommand);
  return item;
}

// Makes the rows that the list's scroll position shows. Rows still in view stay as they
// are (with their focus and hover) unless the plan is new: a scroll only adds and removes
// rows at either end.
function draw(fresh = false) {
  drawing = false;
  const list = $('report');
  const count = state.plan.commands;
  const unit = rowHeight || 18;
  const first = Math.max(0, Math.min(count, Math.floor(list.scrollTop / unit)) - margin);
  const last = Math.min(count, first + Math.ceil(list.clientHeight / unit) + 2 * margin);
  if (!fresh && first === shown.first && last === shown.last) return;
  shown = { first, last };
  const rowsOf = (from, to) => (to > from ? outputJson(wasm.playgroundPlanCommands(from, to - from)).map(row) : []);
  const inRange = (item) => item.tagName === 'LI' && Number(item.dataset.index) >= first && Number(item.dataset.index) < last;
  const kept = fresh ? [] : [...list.children].filter(inRange);
  if (kept.length === 0) {
    const focused = list.contains(document.activeElement) ? document.activeElement.dataset.index : undefined;
    list.replaceChildren(...rowsOf(first, last));
    if (focused !== undefined) list.querySelector(`li[data-index="${focused}"]`)?.focus({ preventScroll: true });
  } else {
    for (const item of [...list.children]) if (!inRange(item)) item.remove();
    list.prepend(...rowsOf(first, Number(kept[0].dataset.index)));
    list.append(...rowsOf(Number(kept.at(-1).dataset.index) + 1, last));
  }
  if (last === count && state.plan.frames > maxFrames) {
    list.append(note('warning', `The run has ${state.plan.frames} frames; the playground shows the first ${maxFrames}.`, true));
  }
  list.style.setProperty('--above', `${first * unit}px`);
  list.style.setProperty('--below', `${(count - last) * unit}px`);
  const heights = [...list.children].filter((r) => r.tagName === 'LI').map((r) => r.getBoundingClientRect().height)
    .filter((h) => h > 0);
  const least = heights.length > 0 ? Math.min(...heights) : 0;
  if (least > 0 && Math.abs(least - rowHeight) > 0.5) {
    rowHeight = least;
    draw();
  }
}

// The report of the page's plan; a click on a row shows that command (showCommand(line)).
export function showReport(show) {
  showCommand = show;
  draw(true);
}

export function wireReport() {
  $('report').addEventListener('scroll', () => {
    if (drawing) return;
    drawing = true;
    requestAnimationFrame(() => draw());
  });
}
