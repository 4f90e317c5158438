// SPDX-License-Identifier: MIT
// The line under the picture, and what a screen reader hears: only what has just changed.
import { elements, touchScreen } from './elements.js';

export function say(state, text, fadeAfterMs) {
  clearTimeout(state.statusLine.fadeTimer);
  elements.statusLine.textContent = text;
  elements.statusLine.classList.remove('faded');
  if (fadeAfterMs) {
    state.statusLine.fadeTimer = setTimeout(() => elements.statusLine.classList.add('faded'), fadeAfterMs);
  }
}

export function announce(text) {
  elements.announcer.textContent = text;
}

// The words for the viewer's own way in: keys, or gestures on a touch screen.
export const hints = {
  setUp: () => (touchScreen.matches ? 'Tap Start to begin the demo, or Quit to leave.'
                                    : 'Enter or a click starts the demo; Esc quits.'),
  running: () => (touchScreen.matches ? 'Tap Quit to end the demo; Full screen, or a double tap, fills the screen.'
                                      : 'Esc ends the demo. F11 or a double click: full screen.'),
};
