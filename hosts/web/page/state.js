// SPDX-License-Identifier: MIT
// Everything the page knows as it runs, in one object that page.js makes and hands to each
// part: what changes lives here and nowhere else, so a reader can see what a part reads and
// writes from its arguments alone.

// The four files of the build's list, in the order the loading panel shows them.
export const files = ['tolvin.js', 'tolvin.wasm', 'data.dat', 'tolvin.xm'];

// stored: the build's list of the stored files, {files: {name: {path, sha256, size}}, worklet}.
export function createPageState(stored) {
  return {
    stored,
    // The program: the module once made, and how its run stands.
    program: {
      module: null,
      running: false,      // between callMain and the program's end
      exitCode: null,
      halted: false,       // a file could not be trusted: the program, if started, is stopped
      missingNotes: [],    // files the server did not have, which the program reports itself
      statusLayout: null,  // where each field of the program's status block lies
    },
    // data.dat and tolvin.xm: settled once they are in the program's files (or known missing).
    data: { settled: false, outcome: null },
    loading: {
      received: Object.fromEntries(files.map((name) => [name, 0])),
      state: Object.fromEntries(files.map((name) => [name, 'waiting'])),
      total: files.reduce((sum, name) => sum + stored.files[name].size, 0),
      spokenQuarter: -1,
      over: false,         // the set-up or a problem has taken the panel
      drawQueued: false,
    },
    // The program's standard output on the text panel, and its standard error.
    console: {
      decoder: new TextDecoder('utf-8'),
      pending: [],         // bytes not yet shown
      text: '',
      spoken: 0,           // how much of text has been announced, up to its last line end
      shown: false,        // the console (not the set-up screen or the loader) is on the panel
      drawQueued: false,
      errorBytes: [],      // standard error's line so far
    },
    // The set-up menu as the program last sent it (setup_web.cpp's menuView), and the answer.
    setup: {
      open: false,
      view: null,
      spoken: false,       // the whole menu has been announced once
      answer: 0,           // 1 accepted, -1 cancelled, 0 not yet
      wake: null,          // resumes the program, which waits for the answer
    },
    display: {
      context: null,
      image: null,
      // Pictures handed over by the program (a new frame, or the last one through a changed
      // DAC), and the demo's own frames among them, with the longest gap between two of each.
      pictures: { count: 0, last: 0, longestGapMs: 0 },
      frames: { count: 0, last: 0, longestGapMs: 0 },
      firstFrameMs: 0,
      painted: 0,          // pictures put on the canvas, at most one each screen refresh
      waiting: false,      // a picture came since the last paint
      watchers: [],        // called with each picture (window.tolvin.watchPictures)
    },
    sound: {
      context: null,
      node: null,
      fallback: null,      // the ScriptProcessor's queue where there is no AudioWorklet
      state: 0,            // 0 starting, 1 taking samples, -1 failed
      problem: '',
      loading: null,
      taken: 0,            // frames the output had taken at reportTime (context time)
      reportTime: -1,
      pushed: 0,
    },
    // The screen's refreshes: the program's sleep, and the jobs of the next refresh.
    refresh: {
      requested: false,
      jobs: [],
      sleep: null,         // {due, wake, timer}: the program sleeps until due
      paintQueued: false,
    },
    statusLine: { fadeTimer: 0 },
  };
}
