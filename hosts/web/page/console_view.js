// SPDX-License-Identifier: MIT
// The program's console: its standard output on the text panel byte for byte (the start-up
// lines, the farewell), its standard error on the browser's console a line at a time.
import { elements } from './elements.js';
import { announce } from './status_line.js';

// A byte of standard output; the panel catches up when the program next waits.
export function consolePut(state, byte) {
  const view = state.console;
  view.pending.push(byte);
  if (!view.drawQueued) {
    view.drawQueued = true;
    queueMicrotask(() => consoleDraw(state));
  }
}

function take(view) {
  if (view.pending.length === 0) return;
  view.text += view.decoder.decode(new Uint8Array(view.pending), { stream: true });
  view.pending = [];
}

function consoleDraw(state) {
  const view = state.console;
  view.drawQueued = false;
  take(view);
  if (!view.shown) return;
  elements.panel.textContent = view.text;
  elements.panel.scrollTop = elements.panel.scrollHeight;
  // The lines completed since the last announcement (the ANSI clear, when there is one, is
  // not spoken).
  const end = view.text.lastIndexOf('\n') + 1;
  if (end > view.spoken) {
    const lines = view.text.slice(view.spoken, end).replace(/\x1b\[[0-9;]*[A-Za-z]/g, '').trim();
    view.spoken = end;
    if (lines) announce(lines);
  }
}

// The console takes the panel (after the set-up screen, or at the end).
export function consoleShow(state) {
  state.console.shown = true;
  elements.touchSetup.hidden = true;
  elements.panel.hidden = false;
  consoleDraw(state);
}

export function errorPut(state, byte) {
  const bytes = state.console.errorBytes;
  if (byte !== 10) {
    bytes.push(byte);
    return;
  }
  console.warn(new TextDecoder().decode(new Uint8Array(bytes)));
  state.console.errorBytes = [];
}
