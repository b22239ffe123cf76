// The command box's findings at a glance: one line of totals that stays in view
// ("13 taken · 5 refused · 11 warnings"), and each finding's line in the box, which a
// click selects.
import { $ } from './page.mjs';
import { selectLine } from './session.mjs';

const count = (n, noun) => `${n} ${noun}${n === 1 ? '' : 's'}`;

// The totals of the module's plan: {taken, refused, warnings, notes}.
export function showSummary(plan) {
  const summary = $('summary');
  summary.textContent = `${plan.taken} taken · ${plan.refused} refused · ${count(plan.warnings, 'warning')}` +
    (plan.notes > 0 ? ` · ${count(plan.notes, 'note')}` : '');
  summary.classList.toggle('refused', plan.refused > 0);
  summary.classList.toggle('warning', plan.refused === 0 && plan.warnings > 0);
}

// While a long box is planned, its totals are not known yet.
export function showChecking(lines) {
  const summary = $('summary');
  summary.textContent = `checking ${count(lines, 'line')}…`;
  summary.classList.remove('refused', 'warning');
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
