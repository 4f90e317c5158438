// SPDX-License-Identifier: MIT
// The page's elements (index.html), found once.
const byId = (id) => document.getElementById(id);

export const elements = {
  stage: byId('stage'),
  panel: byId('panel'),
  touchSetup: byId('touch-setup'),
  canvas: byId('screen'),
  statusLine: byId('status'),
  announcer: byId('announce'),
  fullScreenButton: byId('full-screen'),
  quitButton: byId('quit'),
  againButton: byId('again'),
};

// Where the set-up needs buttons a thumb can hit: a touch screen, or a window too small for
// the 80 x 25 panel at a readable size (page.css draws the same line).
export const thumbLayout = matchMedia('(pointer: coarse), (max-width: 602px), (max-height: 410px)');
export const touchScreen = matchMedia('(pointer: coarse)');
