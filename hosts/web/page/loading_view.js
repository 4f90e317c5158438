// SPDX-License-Identifier: MIT
// The loading panel: the four files with how much of each has come, and what the page says
// when the demo cannot start.
import { elements } from './elements.js';
import { files } from './state.js';
import { announce, hints, say } from './status_line.js';
import { fullPanel, line, pad } from './text_panel.js';

// Short enough for a phone's width: 48 columns a line.
const what = {
  'tolvin.js': 'start-up code',
  'tolvin.wasm': 'the program',
  'data.dat': 'pictures, objects',
  'tolvin.xm': 'the music',
};

function kilobytes(bytes) {
  return `${Math.round(bytes / 1000)} kB`;
}

function megabytes(bytes) {
  return `${(bytes / 1e6).toFixed(1)} MB`;
}

function percent(loading) {
  const got = files.reduce((sum, name) => sum + loading.received[name], 0);
  return Math.floor((100 * got) / loading.total);
}

export function loadingDraw(state) {
  const loading = state.loading;
  if (loading.over) {
    sayRestOfLoading(state);
    return;
  }
  const body = [line([]), line([[` Loading the demo: ${megabytes(loading.total)}, ${percent(loading)} % so far.`, 'hint']]),
                line([])];
  for (const name of files) {
    body.push(line([[`   ${pad(name, 13)}${pad(what[name], 18)}${loading.state[name]}`]]));
  }
  body.push(line([]));
  body.push(line([[' The sound set-up comes next.']]));
  elements.panel.innerHTML = fullPanel(body, ` Loading ${percent(loading)} %`);
}

// The panel follows the bytes at most once a screen refresh.
function drawSoon(state) {
  if (state.loading.drawQueued) return;
  state.loading.drawQueued = true;
  requestAnimationFrame(() => {
    state.loading.drawQueued = false;
    loadingDraw(state);
  });
}

// The set-up is up while the data files still come: the status line says how far.
export function sayRestOfLoading(state) {
  if (state.data.settled || state.program.halted) return;
  const rest = percent(state.loading);
  if (state.setup.open) say(state, `${hints.setUp()} Loading: ${rest} %.`);
  else if (state.setup.answer > 0) say(state, `The demo starts when the rest has come: ${rest} % loaded.`);
}

export function loadingProgress(state, name, received) {
  const loading = state.loading;
  loading.received[name] = received;
  loading.state[name] = `${kilobytes(received)} of ${kilobytes(state.stored.files[name].size)}`;
  drawSoon(state);
  const quarter = Math.floor(percent(loading) / 25);
  if (quarter !== loading.spokenQuarter && quarter < 4 && !loading.over) {
    loading.spokenQuarter = quarter;
    announce(`Loading the demo: ${quarter * 25} %`);
  }
}

export function loadingDone(state, name, outcome) {
  state.loading.state[name] = outcome || 'checked, ok';
  drawSoon(state);
}

// The demo cannot start: the panel and the status line say what happened and what to do.
export function stopWith(state, problem) {
  state.loading.over = true;
  const wrap = (text) => text.match(/.{1,76}(\s|$)/g).map((part) => line([[` ${part.trimEnd()}`, 'problem']]));
  const body = [line([]), line([[' The demo could not start.', 'hint']]), line([]), ...wrap(problem.message),
                line([]), ...wrap(problem.advice)];
  elements.panel.hidden = false;
  elements.touchSetup.hidden = true;
  elements.panel.innerHTML = fullPanel(body, ' Stopped');
  say(state, problem.message);
  announce(`The demo could not start. ${problem.message} ${problem.advice}`);
  elements.quitButton.hidden = true;
  elements.againButton.hidden = false;
}
