// What every part of the page shares: its elements, its state and its one line for problems.
export const $ = (id) => document.getElementById(id);

export const maxFrames = 10000;  // a longer run shows its first frames only
// A box longer than this (in characters; about 700 lines) is planned and kept once the
// browser has shown the key that changed it: its plan and its copy in storage then take
// longer than a frame, and a key waits for neither.
export const longBox = 20000;

export const state = {
  pictureName: 'test card',
  pictureFile: null,  // the picture's file as read (a Blob), null for the test card
  width: 0,          // the window, once opened
  height: 0,
  scale: 1,          // canvas pixels per window pixel
  windowFromLink: false,  // the window size came from a link: a picture opened keeps it
  region: null,      // {left, top, right, bottom}, inclusive, or null for none drawn
  // The module's plan of the box's run: its totals, as playgroundPlanFinish gives them.
  plan: { frames: 0, commands: 0, taken: 0, refused: 0, warnings: 0, notes: 0, firstTaken: -1 },
  totalFrames: 0,    // the frames the playground shows: plan.frames, up to maxFrames
  frame: -1,         // index of the frame shown, -1 for the picture alone
  shownCommand: -1,  // the command whose Message the library last took
  playing: false,
};

// An exported frame's file name, numbered from 1 as pixelate-preview's --frames.
export const frameName = (index) => `frame-${String(index + 1).padStart(4, '0')}.png`;

export function showProblem(text) { $('problem').textContent = text; }

// The notices above the picture, one per kind ('link', 'storage', ...): something the
// author should know about their work, with the choices it offers as buttons. A text of
// null removes the kind's notice.
export function showNotice(kind, text, choices = []) {
  document.querySelector(`#notices > [data-kind="${kind}"]`)?.remove();
  if (text === null) return;
  const notice = document.createElement('div');
  notice.dataset.kind = kind;
  notice.append(note('notice-text', text));
  for (const { label, choose } of choices) {
    const button = document.createElement('button');
    button.textContent = label;
    button.onclick = () => { notice.remove(); choose(); };
    notice.append(button);
  }
  $('notices').append(notice);
}

// A line of the module's as a sentence.
export const sentence = (text) => `${text.charAt(0).toUpperCase()}${text.slice(1)}.`;

export function note(className, text, block = false) {
  const element = document.createElement(block ? 'div' : 'span');
  element.className = className;
  element.textContent = text;
  return element;
}

// Copies the text of a field and says so on its button for a moment. The selection copy
// works from file:// pages too; the clipboard API is the fallback where the browser refuses it.
export function copyField(fieldId, buttonId) {
  const button = $(buttonId);
  const label = button.dataset.label ?? button.textContent;
  button.dataset.label = label;
  const done = (text) => {
    button.textContent = text;
    setTimeout(() => { button.textContent = label; }, 1500);
  };
  $(fieldId).select();
  if (document.execCommand('copy')) {
    done('Copied');
  } else {
    navigator.clipboard.writeText($(fieldId).value).then(() => done('Copied'), () => done('Select and copy'));
  }
}

// Saves bytes (or a Blob) as a file the browser downloads under name.
export function download(bytes, name, type) {
  const url = URL.createObjectURL(bytes instanceof Blob ? bytes : new Blob([bytes], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}
