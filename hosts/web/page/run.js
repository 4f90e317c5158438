// SPDX-License-Identifier: MIT
// The run: the four files fetched side by side, the program started as soon as its own two
// are here (its set-up comes up while the data files still load), the data files put into its
// files once they have come, and its end.
import { consolePut, consoleShow, errorPut } from './console_view.js';
import { displayClose, displayOpen, displayShow } from './display.js';
import { elements } from './elements.js';
import { LoadProblem, loadFile, loadScript } from './loader.js';
import { loadingDone, loadingDraw, loadingProgress, stopWith } from './loading_view.js';
import { programSleep } from './refresh.js';
import { setupOpen, setupShow, setupWait, wakeIfAnswered } from './setup_view.js';
import { soundCalls } from './sound_output.js';
import { announce, hints, say } from './status_line.js';

const dataNames = ['data.dat', 'tolvin.xm'];

// What hosts/web asks of the page (through page_bridge.js).
function pageCalls(state) {
  return {
    sleep: (ms, wake) => programSleep(state, ms, wake),
    displayOpen: (width, height) => displayOpen(state, width, height),
    displayShow: (rgba, width, height, newFrame) => displayShow(state, rgba, width, height, newFrame),
    displayClose: () => displayClose(state),
    setupOpen: () => setupOpen(state),
    setupShow: (view) => setupShow(state, view),
    setupWait: (wake) => setupWait(state, wake),
    audio: soundCalls(state),
  };
}

function ended(state, code) {
  const program = state.program;
  program.running = false;
  program.exitCode = code;
  consoleShow(state);
  elements.quitButton.hidden = true;
  elements.againButton.hidden = false;
  if (code === 0) {
    say(state, 'The demo has ended. Watch again starts it from the beginning.');
  } else if (program.missingNotes.length > 0) {
    say(state, `The demo stopped: ${program.missingNotes.join(' ')} Reload the page; if this stays, the site is missing a file.`);
  } else {
    say(state, 'The demo stopped: the last line above says why. Reload the page to try again.');
  }
  announce(elements.statusLine.textContent);
  elements.againButton.focus({ preventScroll: true });
}

export function crashed(state, what) {
  state.program.running = false;
  displayClose(state);
  consoleShow(state);
  elements.quitButton.hidden = true;
  elements.againButton.hidden = false;
  say(state, `The demo stopped on an internal error (${what}). Reload the page to try again.`);
  announce(elements.statusLine.textContent);
}

// Resolves once the page has first been painted (or after a moment, where the browser does not
// tell or does not paint a hidden page): the panel goes up before the large files take the line.
function firstPaint() {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, 300);
    try {
      new PerformanceObserver((list, observer) => {
        if (list.getEntriesByName('first-contentful-paint').length === 0) return;
        observer.disconnect();
        clearTimeout(timer);
        resolve();
      }).observe({ type: 'paint', buffered: true });
    } catch (error) {
      // No paint timing here: the moment's wait stands.
    }
  });
}

// All four side by side: the program's two as promises, the data files' outcome as a promise
// that always resolves ({files} or {problem}; a data file missing from the server is
// {missing}, which the program reports itself).
function fetchFiles(state) {
  const entry = (name) => state.stored.files[name];
  const progress = (name) => (received) => loadingProgress(state, name, received);
  const settle = (name, promise) => promise.then((result) => {
    loadingDone(state, name);
    return result;
  });
  const script = settle('tolvin.js', loadScript('tolvin.js', entry('tolvin.js'), progress('tolvin.js')));
  const wasm = settle('tolvin.wasm', loadFile('tolvin.wasm', entry('tolvin.wasm'), progress('tolvin.wasm'),
                                              { compile: true }));
  const data = dataNames.map((name) => settle(name, loadFile(name, entry(name), progress(name)))
    .catch((problem) => {
      if (problem instanceof LoadProblem && /not on the server/.test(problem.message)) {
        loadingDone(state, name, 'not on the server');
        return { missing: problem };
      }
      throw problem;
    }));
  const dataArrived = Promise.all(data).then((files) => ({ files }), (problem) => ({ problem }))
    .then((outcome) => { state.data.outcome = outcome; });
  return { program: Promise.all([script, wasm]).then(([, compiled]) => compiled), dataArrived };
}

function createProgram(state, compiled) {
  return createTolvin({
    page: pageCalls(state),
    noInitialRun: true,
    stdin: () => null,
    stdout: (byte) => consolePut(state, byte),
    stderr: (byte) => errorPut(state, byte),
    instantiateWasm: (imports, receive) => {
      WebAssembly.instantiate(compiled.module, imports).then(
        (instance) => receive(instance, compiled.module),
        (error) => crashed(state, `tolvin.wasm does not start: ${error.message}`));
      return {};
    },
    onExit: (code) => ended(state, code),
    onAbort: (what) => crashed(state, what),
  });
}

// The data files into the program's files (the program reads them right after its set-up), or
// the page stopped where one cannot be trusted.
function placeData(state) {
  const program = state.program;
  // Quit at the set-up needs no data: a program that has ended is left as it ended.
  if (program.exitCode !== null) return;
  const { files, problem } = state.data.outcome;
  if (problem) {
    if (!(problem instanceof LoadProblem)) throw problem;
    program.halted = true;
    program.running = false;
    state.setup.open = false;
    stopWith(state, problem);
    return;
  }
  program.missingNotes = files.filter((file) => file.missing).map((file) => file.missing.message);
  dataNames.forEach((name, i) => {
    if (files[i].bytes) program.module.FS.writeFile(name, files[i].bytes);
  });
  state.data.settled = true;
  if (state.setup.open) say(state, hints.setUp());
  wakeIfAnswered(state);
}

export async function start(state) {
  loadingDraw(state);
  if (typeof DecompressionStream !== 'function' || typeof WebAssembly !== 'object') {
    stopWith(state, new LoadProblem('This browser', 'cannot unpack the demo\'s files or run WebAssembly.',
                                    'Try a current version of Chrome, Edge, Firefox or Safari.'));
    return;
  }
  await firstPaint();
  const fetched = fetchFiles(state);
  let compiled;
  try {
    compiled = await fetched.program;
  } catch (problem) {
    if (problem instanceof LoadProblem) {
      stopWith(state, problem);
      return;
    }
    throw problem;
  }
  state.program.module = await createProgram(state, compiled);
  // The program's start in a task of its own, apart from the module's set-up: the page stays
  // responsive between the two.
  await new Promise((resolve) => setTimeout(resolve, 0));
  if (state.data.outcome && state.data.outcome.problem) {
    placeData(state);
    return;
  }
  state.program.running = true;
  state.program.module.callMain([]);
  await fetched.dataArrived;
  placeData(state);
}
