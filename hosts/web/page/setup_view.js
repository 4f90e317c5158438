// SPDX-License-Identifier: MIT
// The set-up screen's view. The menu itself (its choices, its keys, its texts and the widths
// of its box) is the program's, which sends it whenever it changes (state.setup.view:
// {title, rows: [{label, value, selected}], help, boxWidth, labelWidth, sound, rate}); this
// draws it, as a text-mode set-up program's box on the panel or as buttons for a thumb, and
// hands the viewer's keys and buttons back to the program.
import { consoleShow } from './console_view.js';
import { elements, thumbLayout } from './elements.js';
import { sayRestOfLoading } from './loading_view.js';
import { prepareSound } from './sound_output.js';
import { announce, hints, say } from './status_line.js';
import { bar, columns, decoration, escapeHtml, line, pad, rows } from './text_panel.js';

// The program has opened its set-up and waits for the menu's answer.
export function setupOpen(state) {
  Object.assign(state.setup, { open: true, view: null, spoken: false, answer: 0, wake: null });
  state.loading.over = true;
  say(state, hints.setUp());
  sayRestOfLoading(state);
}

// The menu as it stands now.
export function setupShow(state, view) {
  const setup = state.setup;
  setup.view = view;
  setupDraw(state);
  const chosen = view.rows.find((row) => row.selected);
  if (!setup.spoken) {
    setup.spoken = true;
    announce(`Sound set-up. ${view.rows.map((row) => `${row.label}: ${row.value}`).join('. ')}.`);
  } else if (chosen) {
    announce(`${chosen.label}: ${chosen.value}`);
  }
}

// The program waits for the answer: wake resumes it.
export function setupWait(state, wake) {
  state.setup.wake = wake;
  wakeIfAnswered(state);
}

// The program goes on once the viewer has answered and, for a start, once the data files it
// reads right after its set-up are in place.
export function wakeIfAnswered(state) {
  const setup = state.setup;
  if (!setup.wake || setup.answer === 0 || (setup.answer > 0 && !state.data.settled)) return;
  const wake = setup.wake;
  setup.wake = null;
  // Not from within the program's own call that began the wait.
  queueMicrotask(wake);
}

// A key of the page's (a KeyboardEvent.code) for the menu; false when it has no use for it.
export function setupPress(state, code) {
  const module = state.program.module;
  if (!state.setup.open || !module) return false;
  module.stringToUTF8(code, module._tolvin_setup_key_name(), 32);
  const outcome = module._tolvin_setup_key();
  if (outcome === 1) accepted(state);
  if (outcome === -1) finish(state, -1);
  return outcome !== -2;
}

// An arrow button: its field, then its direction.
function pressArrow(state, field, step) {
  state.program.module._tolvin_setup_select(field);
  setupPress(state, step < 0 ? 'ArrowLeft' : 'ArrowRight');
}

function accepted(state) {
  const view = state.setup.view;
  // In the viewer's Enter or click, as browsers let a page start sound only then.
  if (view.sound) prepareSound(state, view.rate);
  finish(state, 1);
  announce('The demo starts.');
}

function finish(state, answer) {
  state.setup.open = false;
  state.setup.answer = answer;
  say(state, '');
  sayRestOfLoading(state);
  // The focus was on a button that is gone now.
  elements.stage.focus({ preventScroll: true });
  consoleShow(state);
  wakeIfAnswered(state);
}

export function setupCancel(state) {
  setupPress(state, 'Escape');
}

export function setupAccept(state) {
  setupPress(state, 'Enter');
}

export function setupClick(state, event) {
  const button = event.target.closest('button');
  if (button && button.dataset.field) pressArrow(state, Number(button.dataset.field), Number(button.dataset.step));
  else if (button && button.dataset.action === 'quit') setupCancel(state);
  else if (button && button.dataset.action === 'start') setupAccept(state);
  // The text panel starts the demo on a click anywhere, as its hint says.
  else if (!button && event.target.closest('#panel')) setupAccept(state);
}

export function setupDraw(state) {
  const view = state.setup.view;
  if (!view) return;
  // A redraw replaces the buttons: the focus goes back to the one that had it.
  const focused = document.activeElement && document.activeElement.dataset
    ? document.activeElement.dataset.id : undefined;
  if (thumbLayout.matches) drawForThumb(view);
  else drawPanel(view);
  if (focused) {
    const again = elements.stage.querySelector(`[data-id="${focused}"]`);
    if (again) again.focus({ preventScroll: true });
  }
}

function arrowAttributes(view, f, step) {
  const name = `${step < 0 ? 'Previous' : 'Next'} ${view.rows[f].label.toLowerCase()}`;
  return ` data-field="${f}" data-step="${step}" data-id="${f}${step}" aria-label="${name}"`;
}

// The menu's box, in the colours of a text-mode set-up program: a row is its label (indent
// included) in labelWidth columns, then an arrow each side of the value with a space around
// each, two columns left free at the right.
function drawPanel(view) {
  elements.touchSetup.hidden = true;
  elements.panel.hidden = false;
  const boxWidth = view.boxWidth;
  const valueWidth = boxWidth - view.labelWidth - 8;
  const left = ' '.repeat((columns - boxWidth - 2) / 2);
  const top = 8;
  const lines = [];
  lines.push(bar(' Tolvin'));
  while (lines.length < top) lines.push(line([]));
  const title = ` ${view.title} `;
  const before = Math.floor((boxWidth - title.length) / 2);
  const frame = (text) => [text, 'box', decoration];
  const inside = (pieces) => line([[left], frame('│'), ...pieces, frame('│')]);
  lines.push(line([[left], frame('┌' + '─'.repeat(before)), [title, 'title'],
                   frame('─'.repeat(boxWidth - before - title.length) + '┐')]));
  lines.push(inside([frame(' '.repeat(boxWidth))]));
  view.rows.forEach((row, f) => {
    const shade = row.selected ? 'chosen' : 'value';
    lines.push(inside([
      [pad('  ' + row.label, view.labelWidth), row.selected ? 'chosen-label' : 'label'],
      [' ', shade],
      ['◀', shade, arrowAttributes(view, f, -1), 'button'],
      [' ', shade],
      [pad(row.value, valueWidth), shade],
      [' ', shade],
      ['▶', shade, arrowAttributes(view, f, 1), 'button'],
      [' ', shade],
      frame(' '.repeat(boxWidth - view.labelWidth - valueWidth - 6)),
    ]));
  });
  lines.push(inside([frame(' '.repeat(boxWidth))]));
  lines.push(inside([[pad('  ' + view.help, boxWidth), 'box']]));
  lines.push(line([[left], frame('└' + '─'.repeat(boxWidth) + '┘')]));
  lines.push(line([]));
  lines.push(line([[left + ' '], ['Press Enter, or click here, to start the demo.', 'hint',
                                  ' data-action="start" data-id="start"', 'button']]));
  lines.push(line([[left + ' Esc ends it at any moment. F11 or a double click: full screen.']]));
  lines.push(line([]));
  lines.push(line([[left + ' With sound, the browser plays the music through its own']]));
  lines.push(line([[left + ' output; "No sound" plays it silently, the scenes keep time.']]));
  while (lines.length < rows - 1) lines.push(line([]));
  lines.push(line([[' ', 'bar'], ['Enter: start', 'bar', ' data-action="start" data-id="bar-start"', 'button'],
                   ['   ', 'bar'], ['Esc: quit', 'bar', ' data-action="quit" data-id="bar-quit"', 'button'],
                   [pad('   F11 or double click: full screen', columns - 25), 'bar']]));
  elements.panel.innerHTML = lines.join('\n');
}

// The same fields for a thumb: each on a row of its own with large buttons.
function drawForThumb(view) {
  elements.panel.hidden = true;
  elements.touchSetup.hidden = false;
  let html = `<h2>${escapeHtml(view.title)}</h2>`;
  view.rows.forEach((row, f) => {
    html += `<div class="field${row.selected ? ' chosen' : ''}" role="group" aria-labelledby="field-${f}">` +
      `<span id="field-${f}">${escapeHtml(row.label)}</span><span class="control">` +
      `<button type="button"${arrowAttributes(view, f, -1)}>◀</button>` +
      `<output aria-live="off">${escapeHtml(row.value)}</output>` +
      `<button type="button"${arrowAttributes(view, f, 1)}>▶</button></span></div>`;
  });
  html += '<div class="actions"><button type="button" class="start" data-action="start" data-id="start">Start</button>' +
    '<button type="button" data-action="quit" data-id="quit">Quit</button></div>' +
    '<p>With sound, the browser plays the music through its own output; "No sound" plays it ' +
    'silently, the scenes keep time.</p>';
  elements.touchSetup.innerHTML = html;
}
