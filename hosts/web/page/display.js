// SPDX-License-Identifier: MIT
// The picture: the canvas in place of the text panel while the demo runs, scaled to the
// largest 4:3 that fits, painted at the screen's refresh with the program's latest picture.
import { elements } from './elements.js';
import { atRefresh } from './refresh.js';
import { hints, say } from './status_line.js';

// The picture at the largest 4:3 that fits above the strip of hints and buttons.
export function layout() {
  const box = elements.stage.getBoundingClientRect();
  const pictureWidth = Math.min(box.width, Math.floor(box.height * 4 / 3));
  elements.canvas.style.width = `${pictureWidth}px`;
  elements.canvas.style.height = `${Math.floor(pictureWidth * 3 / 4)}px`;
}

export function toggleFullScreen() {
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen().catch(() => {});
}

export function displayOpen(state, width, height) {
  const display = state.display;
  const canvas = elements.canvas;
  canvas.width = width;
  canvas.height = height;
  display.context = canvas.getContext('2d', { alpha: false });
  if (!display.context) return false;
  display.image = display.context.createImageData(width, height);
  elements.panel.hidden = true;
  elements.touchSetup.hidden = true;
  canvas.hidden = false;
  elements.quitButton.hidden = false;
  layout();
  say(state, hints.running(), 6000);
  return true;
}

// The program's picture of the latest retrace (newFrame: the demo showed a frame, rather than
// the DAC changing under the last one); the canvas takes it at the refresh the program woke
// for, so every refresh shows the newest picture and none is drawn twice between.
export function displayShow(state, rgba, width, height, newFrame) {
  const display = state.display;
  if (!display.image || display.image.width !== width || display.image.height !== height) {
    display.image = display.context.createImageData(width, height);
  }
  display.image.data.set(rgba);
  display.waiting = true;
  if (!state.refresh.paintQueued) {
    state.refresh.paintQueued = true;
    atRefresh(state, () => paint(state));
  }
  const now = performance.now();
  if (newFrame && display.frames.count === 0) display.firstFrameMs = now;
  for (const count of newFrame ? [display.pictures, display.frames] : [display.pictures]) {
    if (count.count > 0) count.longestGapMs = Math.max(count.longestGapMs, now - count.last);
    count.last = now;
    ++count.count;
  }
  for (const watcher of display.watchers) watcher(display.image.data, newFrame);
}

function paint(state) {
  const display = state.display;
  state.refresh.paintQueued = false;
  if (!display.waiting || !display.context || elements.canvas.hidden) return;
  display.waiting = false;
  display.context.putImageData(display.image, 0, 0);
  ++display.painted;
}

export function displayClose(state) {
  elements.canvas.hidden = true;
  state.display.waiting = false;
  elements.panel.hidden = false;
  say(state, '');
  layout();
}
