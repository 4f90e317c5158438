// SPDX-License-Identifier: MIT
// The page around the demo. It loads the program and its two data files side by side with a
// progress display and runs the program as soon as it is there, whose console is the 80 x 25
// text panel (the data files go into its files while its set-up is up): the set-up screen
// is drawn there (or, on a small or touch screen, as a panel of its own with buttons for a
// thumb), the start-up lines and the farewell are printed there byte for byte. While the demo
// runs, the panel gives way to the canvas, scaled to 4:3. It also owns the keys, full screen
// and the Web Audio output that hosts/web feeds (page_bridge.js is the other side).
//
// The parts, one file each, all working on the one state object of state.js: run.js (the
// files and the program), loading_view.js, setup_view.js, console_view.js, display.js,
// sound_output.js, refresh.js (the program's sleeps on the screen's refreshes), input.js,
// status_line.js, text_panel.js, and program_status.js (window.tolvin).
import { layout } from './display.js';
import { thumbLayout, touchScreen } from './elements.js';
import { listenForInput } from './input.js';
import { exposeStatus } from './program_status.js';
import { followVisibility } from './refresh.js';
import { crashed, start } from './run.js';
import { setupDraw } from './setup_view.js';
import { createPageState } from './state.js';
import { hints, say } from './status_line.js';

const state = createPageState(JSON.parse(document.getElementById('files').textContent));

listenForInput(state);
followVisibility(state);
window.addEventListener('resize', layout);
thumbLayout.addEventListener('change', () => {
  if (state.setup.open) setupDraw(state);
});
touchScreen.addEventListener('change', () => {
  if (state.setup.open) say(state, hints.setUp());
});
exposeStatus(state);

start(state).catch((error) => crashed(state, error.message));
