// pixelate playground: the page is the host. The plug-in and the host's surfaces live
// in the WebAssembly module; the page paints, calls Initialize, Message, Timer and
// Draw, and shows the frame surface. This part opens windows and pictures and wires
// the page's controls to the player, the region editor and the exports.
import { cString, guarded, instantiate, moduleProblem, wasm, whenRestarted } from './glue.mjs';
import { decodeInWorker } from './decode.mjs';
import { cancelExport, exportCheck, exportFrame, exportFrames, exportName, exportRunning, exportSheet } from './exports.mjs';
import { readProject, saveProject } from './project.mjs';
import { $, sentence, showNotice, showProblem, state } from './page.mjs';
import { planned, planRun, playOrPause, showCommandFrames, showFirstFrame, showFrame, showTime, step, stop } from './player.mjs';
import { copyCommand, endDrag, moveDrag, nudgeRegion, onRegionChange, regionFromFields, regionOf, showRegion,
  startDrag } from './region.mjs';
import { carriesSetup, copyLink, forgetFragment, readSetup } from './link.mjs';
import { wireReport } from './report.mjs';
import { addOrSelectLine, historyKey, holdKeeping, keepHistory, keepPicture, keepSetup, keepSetupNow, keptPicture, keptSetup,
  openCommandsFile, recordTyping, restoreHistory, setBoxText, setupOf, startHistory, startKeeping, suspendKeeping,
  warnIfLosing, whenKeptElsewhere } from './session.mjs';
import { fitCanvas, wireView } from './view.mjs';

// A window of width x height: a fresh frame surface, then Initialize, as a host starts.
// The module checks the size; a refused one changes nothing.
function openWindow(width, height) {
  if (!wasm.playgroundOpenWindow(width, height)) {
    showProblem(sentence(moduleProblem()));
    return false;
  }
  if (wasm.Initialize() !== 1) showProblem('Initialize did not bind the page (it returned 0).');
  // A region that no longer fits a window of another size goes; one typed past the window stays.
  const resized = width !== state.width || height !== state.height;
  state.width = width;
  state.height = height;
  $('window-width').value = width;
  $('window-height').value = height;
  const canvas = $('frame');
  canvas.width = width;
  canvas.height = height;
  fitCanvas();
  if (resized && state.region && (state.region.right >= width || state.region.bottom >= height)) state.region = null;
  describePicture();
  planRun();
  keepSetup();
  return true;
}

// The window every host opens unless told otherwise.
const openDefaultWindow = () => openWindow(wasm.playgroundDefaultWindowWidth(), wasm.playgroundDefaultWindowHeight());

function describePicture() {
  const own = `${wasm.playgroundPictureWidth()}×${wasm.playgroundPictureHeight()}`;
  const fitted = own === `${state.width}×${state.height}` || state.pictureName === 'test card'
    ? '' : `, scaled to cover the ${state.width}×${state.height} window and centred`;
  $('picture-info').textContent = state.pictureName === 'test card'
    ? `test card, ${state.width}×${state.height}` : `${state.pictureName}, ${own}${fitted}`;
}

// A picture file of a format the kit reads, decoded by the module as the preview
// decodes it, in a window of its size (one over 4096 on a side in a smaller window, its
// shape kept) or of the window shown where that is kept. A worker decodes it and fits it
// to that window, so the page answers meanwhile. A file that is not one, is empty or too
// large changes nothing.
let picturesTaken = 0;
async function loadFile(file, keepWindow = false) {
  if (!file) return;
  if (file.size === 0) { showProblem(`${file.name}: the file is empty.`); return; }
  const bytes = new Uint8Array(await file.arrayBuffer());
  const decoded = await decodeInWorker(bytes, state.windowFromLink || keepWindow
    ? { width: state.width, height: state.height } : null);
  const problem = decoded.problem ?? guarded(() => (takePicture(decoded) ? null : moduleProblem()));
  if (problem !== null) {
    if (problem !== undefined) showProblem(`${file.name}: ${problem}. The picture was not changed.`);
    return;
  }
  // The page answers what waits between taking the picture and showing it: each takes
  // a while with a large picture. Another picture taken meanwhile, the test card or a
  // module started again, is the one shown.
  const taking = { module: wasm, picture: ++picturesTaken };
  await new Promise((resolve) => { setTimeout(resolve); });
  if (wasm !== taking.module || picturesTaken !== taking.picture) return;
  guarded(() => {
    showProblem('');
    stop();
    state.pictureName = file.name;
    state.pictureFile = decoded.file;
    keepPicture(file.name, state.pictureFile);
    if (state.windowFromLink || keepWindow) openWindow(state.width, state.height);
    else openWindow(wasm.playgroundPictureWindowWidth(), wasm.playgroundPictureWindowHeight());
  });
}

// The page's module takes what the worker decoded: the picture, and the picture as the
// window it opens in shows it, which the window then shows as it is.
function takePicture({ width, height, pixels, fitted }) {
  const room = wasm.playgroundPictureRoom(width, height);
  if (room === 0) return false;
  new Uint8Array(wasm.memory.buffer, room, pixels.length).set(pixels);
  const shown = fitted && wasm.playgroundFittedRoom(fitted.width, fitted.height);
  if (shown) new Uint8Array(wasm.memory.buffer, shown, fitted.pixels.length).set(fitted.pixels);
  return true;
}

function useTestCard() {
  picturesTaken++;
  stop();
  showProblem('');
  wasm.playgroundUseTestCard();
  state.pictureName = 'test card';
  state.pictureFile = null;
  keepPicture(null, null);
  guarded(() => openWindow(state.width, state.height));
}

// A typed side as the module takes it: anything but a whole number in 32 bits as 0.
function typedSide(id) {
  const value = Number($(id).value.trim() || NaN);
  return Number.isInteger(value) && Math.abs(value) < 2 ** 31 ? value : 0;
}

function applyWindowSize() {
  const width = typedSide('window-width');
  const height = typedSide('window-height');
  if (!wasm.playgroundWindowFits(width, height)) {
    showProblem(sentence(moduleProblem()));
    return;
  }
  showProblem('');
  stop();
  state.windowFromLink = false;
  guarded(() => openWindow(width, height));
}

// The box changed, typed or by the page: the run planned again and the set-up kept.
function commandsChanged() {
  stop();
  planRun();
  keepSetup();
}

// Preview it: the built command's line, added if the box has no such line, selected, and its first frame shown.
function previewBuilt(event) {
  const line = addOrSelectLine($('built').value);
  planned().then(() => showCommandFrames(line));
  leaveKeysToPlayer(event);
}

// A button clicked with the pointer gives the keys back to the page, so that space then
// plays rather than pressing it again; one pressed from the keyboard keeps the focus.
function leaveKeysToPlayer(event) {
  if (event.detail > 0 && document.activeElement instanceof HTMLElement) document.activeElement.blur();
}

// The set-up a first visit shows, set once the default window is open: work that still
// looks like it is no work of the author's to lose.
let blankSetup = null;

const ownWork = () => JSON.stringify(setupOf()) !== JSON.stringify(blankSetup) || state.pictureFile !== null;

// Whether a link's set-up would change what the page shows.
const linkChanges = (setup, shown) =>
  (setup.width !== null && (setup.width !== shown.width || setup.height !== shown.height)) ||
  (setup.commands !== null && setup.commands !== shown.commands) ||
  (setup.held !== null && setup.held !== Number(shown.held)) ||
  (setup.rate !== null && setup.rate !== Number(shown.rate)) ||
  (setup.loop !== null && setup.loop !== shown.loop);

// The set-up in the address's fragment, read once and taken out of the address, over the
// picture shown: its window size (the picture covers it, and a picture opened later keeps
// it), commands, held frames, tick rate and loop. What cannot be used is left out, with a
// note. Over the author's own work the link's set-up is shown but not kept until the
// author chooses: their kept work is never replaced without asking.
function openLink() {
  const setup = readSetup(location.hash);
  forgetFragment();
  if (setup.notes.length > 0) showProblem(sentence(setup.notes.join('; ')));
  if (!carriesSetup(setup) || !linkChanges(setup, setupOf())) return;
  const asking = ownWork();
  if (asking) holdKeeping();
  if (setup.width !== null) {
    stop();
    state.windowFromLink = true;
    guarded(() => openWindow(setup.width, setup.height));
  }
  if (setup.held !== null) $('held').value = setup.held;
  if (setup.rate !== null) $('rate').value = setup.rate;
  if (setup.loop !== null) $('loop').checked = setup.loop;
  if (setup.commands !== null) setBoxText(setup.commands, 0, 0);
  if (setup.held !== null || setup.rate !== null || setup.loop !== null) commandsChanged();
  if (!asking) return;
  holdKeeping();  // counted from here: the author's own changes to the link's set-up
  showNotice('link', 'This is the set-up of the link you opened; your own work is kept in this browser as it ' +
    'was, and changes made here are not kept unless you choose.', [
    { label: 'Keep the link\'s set-up as my work', choose: keepShown },
    { label: 'Back to my work', choose: restoreKept },
  ]);
}

// Another tab changed the kept project: this one stops keeping until the author chooses
// between the two, so that nothing of one is kept with the other.
function keptElsewhere() {
  holdKeeping();
  showNotice('tab', 'This project was changed in another tab; what you change here is not kept until you ' +
    'choose, so that the two are not mixed.', [
    { label: 'Load the other tab\'s work', choose: restoreKept },
    { label: 'Keep this tab\'s work instead', choose: keepShown },
  ]);
}

// What the page shows becomes the kept work.
function keepShown() {
  showNotice('link', null);
  showNotice('tab', null);
  startKeeping();
  keepSetup();
  keepHistory();
  keepPicture(state.pictureName, state.pictureFile);
}

// A project over what the page shows: tick rate, held frames, loop, window, commands (as a
// step that undo takes back, or as the start of the history) and region; the picture is
// the caller's, as it comes later.
function showProject(project, { step }) {
  stop();
  $('held').value = project.held;
  $('rate').value = project.rate;
  $('loop').checked = project.loop;
  state.windowFromLink = false;
  guarded(() => openWindow(project.width, project.height));
  state.region = project.region;
  showRegion();
  if (step) {
    setBoxText(project.commands, 0, 0);
  } else {
    $('commands').value = project.commands;
    startHistory(commandsChanged);
  }
  commandsChanged();
}

// The picture a project brings, or the test card for none.
async function showProjectPicture(picture) {
  if (picture) await loadFile(picture, true);
  else if (state.pictureFile !== null) useTestCard();
}

// The set-up the browser kept: the window, commands, region, held frames, tick rate and
// loop, and the history of the box, then the picture where it was kept.
async function restoreKept() {
  showNotice('link', null);
  showNotice('tab', null);
  suspendKeeping();
  const kept = keptSetup();
  if (kept === null) {
    startKeeping();
    keepSetup();
    return;
  }
  const sized = Number.isInteger(kept.width) && Number.isInteger(kept.height) &&
    wasm.playgroundWindowFits(kept.width, kept.height);
  const text = (value, id) => (typeof value === 'string' ? value : $(id).value);
  showProject({
    width: sized ? kept.width : state.width, height: sized ? kept.height : state.height, commands: kept.commands,
    held: text(kept.held, 'held'), rate: text(kept.rate, 'rate'), loop: kept.loop === true, region: regionOf(kept.region),
  }, { step: false });
  startKeeping();
  keepSetup();
  await restoreHistory(kept.commands);
  await showProjectPicture(await keptPicture());
}

// A project file opened: all of it replaces what the page shows, the commands as one step.
async function openProject(file) {
  const project = await readProject(file);
  if (project.problem) {
    showProblem(`${project.problem}.`);
    return;
  }
  showProblem('');
  showProject(project, { step: true });
  await showProjectPicture(project.picture);
}

// A section folds and unfolds at its heading, whose tooltip has the section's
// explanations (a short screen shows them there only).
function wireSections() {
  for (const heading of document.querySelectorAll('aside section h2')) {
    const help = [...heading.parentElement.querySelectorAll(':scope > div.muted:not(.row)')];
    if (help.length > 0) heading.title = help.map((e) => e.textContent.replace(/\s+/g, ' ').trim()).join('\n');
    const button = heading.querySelector('button.fold');
    // A click anywhere on the heading folds, the button's own (from a key too) among them.
    heading.onclick = () => {
      const folded = heading.parentElement.classList.toggle('folded');
      button.setAttribute('aria-expanded', String(!folded));
    };
  }
}

// The player's keys act only when no control has the focus: a focused button, field,
// box or heading keeps its own keys (Space presses or ticks it). The region takes only
// the arrows, which it handles first.
function controlTakesKeys(target) {
  return target instanceof Element && target !== document.body && target !== document.documentElement &&
    target !== $('box') && target.closest('button, input, textarea, select, a[href], [tabindex], [contenteditable]') !== null;
}

function wire() {
  $('file').accept = cString(wasm.playgroundPictureFileTypes());
  $('open').onclick = () => $('file').click();
  $('file').onchange = () => { loadFile($('file').files[0]); $('file').value = ''; };
  $('card').onclick = useTestCard;
  $('window-apply').onclick = applyWindowSize;
  for (const id of ['window-width', 'window-height']) $(id).onkeydown = (e) => { if (e.key === 'Enter') applyWindowSize(); };
  $('window-picture').onclick = () => {
    $('window-width').value = wasm.playgroundPictureWindowWidth();
    $('window-height').value = wasm.playgroundPictureWindowHeight();
    applyWindowSize();
  };

  const stage = $('stage');
  stage.ondragover = (e) => { e.preventDefault(); stage.classList.add('dropping'); };
  stage.ondragleave = () => stage.classList.remove('dropping');
  stage.ondrop = (e) => { e.preventDefault(); stage.classList.remove('dropping'); loadFile(e.dataTransfer.files[0]); };

  stage.addEventListener('pointerdown', startDrag);
  stage.addEventListener('pointermove', moveDrag);
  stage.addEventListener('pointerup', endDrag);
  stage.addEventListener('pointercancel', endDrag);
  wireView();
  wireSections();
  wireReport();
  for (const id of ['left', 'top', 'right', 'bottom']) $(id).oninput = regionFromFields;
  $('box').addEventListener('keydown', nudgeRegion);
  for (const id of ['start-block', 'end-block']) $(id).oninput = showRegion;
  $('copy').onclick = copyCommand;
  $('copy-link').onclick = copyLink;
  window.addEventListener('hashchange', openLink);
  $('use').onclick = previewBuilt;
  $('add').onclick = () => {
    const kept = $('commands').value.replace(/\s*$/, '');
    setBoxText(kept === '' ? $('built').value : `${kept}\n${$('built').value}`);
  };
  $('open-commands').onclick = () => $('commands-file').click();
  $('commands-file').onchange = () => {
    const file = $('commands-file').files[0];
    if (/\.zip$/i.test(file?.name ?? '')) {
      openProject(file);
      $('commands-file').value = '';
      return;
    }
    openCommandsFile(file, (width, height) => {
      showProblem('');
      stop();
      state.windowFromLink = true;
      guarded(() => openWindow(width, height));
    }, showProblem);
    $('commands-file').value = '';
  };
  $('save-commands').onclick = () => saveProject(`${exportName('project')}.zip`);
  window.addEventListener('beforeunload', (event) => {
    if (exportRunning()) {  // the frames made so far would be lost
      event.preventDefault();
      event.returnValue = '';
    }
    keepSetupNow();
    warnIfLosing(event);
  });
  window.addEventListener('pagehide', () => { keepSetupNow(); keepHistory(); });
  onRegionChange(keepSetup);
  whenKeptElsewhere(keptElsewhere);
  $('whole').onclick = () => { state.region = null; showRegion(); keepSetup(); };

  startHistory(commandsChanged);
  $('commands').oninput = recordTyping;
  $('held').oninput = () => { stop(); planRun(); keepSetup(); };
  $('rate').oninput = () => { showTime(); keepSetup(); };
  $('loop').onchange = keepSetup;
  $('play').onclick = (e) => { playOrPause(); leaveKeysToPlayer(e); };
  $('first').onclick = (e) => { stop(); showFirstFrame(); leaveKeysToPlayer(e); };
  $('prev').onclick = (e) => { stop(); step(-1); leaveKeysToPlayer(e); };
  $('next').onclick = (e) => { stop(); step(1); leaveKeysToPlayer(e); };
  $('scrub').oninput = () => { stop(); showFrame(Number($('scrub').value) - 1); };
  document.addEventListener('keydown', historyKey);
  document.addEventListener('keydown', (e) => {
    if (e.defaultPrevented) return;
    // Escape gives the keys back to the page from whatever has them.
    if (e.key === 'Escape' && document.activeElement instanceof HTMLElement && document.activeElement !== document.body) {
      document.activeElement.blur();
      return;
    }
    if (controlTakesKeys(e.target) || e.altKey || e.ctrlKey || e.metaKey) return;
    if (e.key === 'ArrowRight') { stop(); step(1); } else if (e.key === 'ArrowLeft') { stop(); step(-1); } else if (e.key === 'Home') {
      stop();
      showFirstFrame();
    } else if (e.key === ' ') { playOrPause(); } else return;
    e.preventDefault();
  });
  $('export-frame').onclick = exportFrame;
  $('export-frames').onclick = exportFrames;
  $('export-cancel').onclick = cancelExport;
  $('export-sheet').onclick = exportSheet;
  $('export-check').onclick = exportCheck;
  window.addEventListener('resize', fitCanvas);
}

// A trap inside the module started it afresh: the test card in the default window.
whenRestarted((error) => {
  stop();
  state.pictureName = 'test card';
  state.pictureFile = null;
  openDefaultWindow();
  showProblem(`The library's module stopped (${error.message}); it was started again on the test card.`);
});

instantiate();
wire();
openDefaultWindow();
blankSetup = setupOf();
restoreKept().then(openLink);
