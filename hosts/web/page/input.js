// SPDX-License-Identifier: MIT
// Keys, buttons and gestures: the set-up's while it is up, the demo's keyboard after (as set-1
// scan codes, hosts/web/key_codes.cpp), and full screen, Quit and Watch again throughout.
import { toggleFullScreen } from './display.js';
import { elements } from './elements.js';
import { setupCancel, setupClick, setupPress } from './setup_view.js';
import { wakeSound } from './sound_output.js';

// Keys the page keeps from the browser while the demo runs (scrolling); Tab still moves the
// focus to the buttons below the picture.
const keptKeys = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Space',
                          'Backspace', 'PageUp', 'PageDown', 'Home', 'End', 'Enter', 'NumpadEnter']);

function sendKey(state, code, pressed) {
  if (!state.program.running) return;
  const module = state.program.module;
  module.stringToUTF8(code, module._tolvin_key_name(), 32);
  module._tolvin_key(pressed ? 1 : 0);
}

// Enter and Space on a focused button press that button, not the page's own keys.
function pressesButton(event) {
  return event.target instanceof HTMLButtonElement &&
         ['Enter', 'NumpadEnter', 'Space'].includes(event.code);
}

export function listenForInput(state) {
  window.addEventListener('keydown', (event) => {
    wakeSound(state);
    const fullScreenKey = event.code === 'F11' || (event.altKey && event.code === 'Enter');
    if (fullScreenKey) {
      event.preventDefault();
      if (!event.repeat) toggleFullScreen();
      return;
    }
    if (pressesButton(event)) return;
    if (state.setup.open) {
      if (!event.ctrlKey && !event.metaKey && !event.altKey && setupPress(state, event.code)) event.preventDefault();
      return;
    }
    if (keptKeys.has(event.code) && !event.ctrlKey && !event.metaKey) event.preventDefault();
    sendKey(state, event.code, true);
  });

  window.addEventListener('keyup', (event) => {
    if (!state.setup.open && !pressesButton(event)) sendKey(state, event.code, false);
  });

  elements.stage.addEventListener('click', (event) => {
    wakeSound(state);
    if (state.setup.open) setupClick(state, event);
  });
  elements.stage.addEventListener('dblclick', () => {
    if (!state.setup.open && state.program.running) toggleFullScreen();
  });
  elements.fullScreenButton.addEventListener('click', () => {
    wakeSound(state);
    toggleFullScreen();
  });
  // Quit is Esc: at the set-up it cancels, in the demo it is held for a moment, as a person
  // presses it (the demo looks at the keyboard once a frame).
  elements.quitButton.addEventListener('click', () => {
    if (state.setup.open) {
      setupCancel(state);
    } else if (state.program.running) {
      sendKey(state, 'Escape', true);
      setTimeout(() => sendKey(state, 'Escape', false), 150);
    }
  });
  elements.againButton.addEventListener('click', () => location.reload());
}
