// The command box's findings at a glance: one line of totals that stays in view
// ("13 taken · 5 refused · 11 warnings"), and each finding's line in the box, which a
// click selects.
import { $ } from './page.mjs';
import { selectLine } from './session.mjs';

const count = (n, noun) => `${n} ${noun}${n === 1 ? '' : 's'}`;

// The totals of the plan's commands: {taken, refused, warnings, notes}.
export function totals(commands) {
  const taken = commands.filter((c) => c.taken);
  const sum = (key) => taken.reduce((n, c) => n + c[key].length, 0);
  return {
    taken: taken.length, refused: commands.length - taken.length, warnings: sum('warnings'), notes: sum('notes'),
  };
}

export function showSummary(commands) {
  const t = totals(commands);
  const summary = $('summary');
  summary.textContent = `${t.taken} taken · ${t.refused} refused · ${count(t.warnings, 'warning')}` +
    (t.notes > 0 ? ` · ${count(t.notes, 'note')}` : '');
  summary.classList.toggle('refused', t.refused > 0);
  summary.classList.toggle('warning', t.refused === 0 && t.warnings > 0);
}

// A finding's item: its line number first, and a click (or Enter) selects that line in the box.
export function placeFinding(item, command, showCommand) {
  const line = document.createElement('span');
  line.className = 'line';
  line.textContent = `line ${command.line}`;
  item.prepend(line, ' ');
  item.tabIndex = 0;
  item.title = `line ${command.line}: select it in the box`;
  const jump = () => {
    selectLine(command.line);
    showCommand(command.line);
  };
  item.onclick = jump;
  item.onkeydown = (e) => {
    if (e.key !== 'Enter') return;
    e.preventDefault();
    jump();
  };
}
