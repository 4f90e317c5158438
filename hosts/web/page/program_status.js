// SPDX-License-Identifier: MIT
// The run as the page sees it (window.tolvin, which the browser test reads): the program's own
// status block, whose fields the program names (tolvin_status_layout: "name:offset ..."), and
// the page's counts of what it drew and played.

function statusLayout(module) {
  const at = module._tolvin_status_layout();
  const bytes = module.HEAPU8;
  const text = new TextDecoder().decode(bytes.subarray(at, bytes.indexOf(0, at)));
  return text.split(' ').map((entry) => {
    const [name, offset] = entry.split(':');
    return { name, offset: Number(offset) };
  });
}

function programFields(state) {
  const module = state.program.module;
  if (!module) return {};
  if (!state.program.statusLayout) state.program.statusLayout = statusLayout(module);
  const block = module._tolvin_status();
  const heap = module.HEAP32;
  return Object.fromEntries(state.program.statusLayout.map(({ name, offset }) => [name, heap[(block + offset) >> 2]]));
}

export function exposeStatus(state) {
  window.tolvin = {
    status() {
      const { display, sound } = state;
      return Object.assign(programFields(state), {
        running: state.program.running,
        exitCode: state.program.exitCode,
        framesDrawn: display.frames.count,
        picturesDrawn: display.pictures.count,
        picturesPainted: display.painted,
        firstFrameMs: display.firstFrameMs,
        longestFrameGapMs: display.frames.longestGapMs,
        longestPictureGapMs: display.pictures.longestGapMs,
        audioState: sound.context ? sound.context.state : 'none',
        audioRate: sound.context ? sound.context.sampleRate : 0,
        samplesPushed: sound.pushed,
      });
    },
    // Starts a new measuring window for the frame timing.
    resetFrameTiming() {
      for (const count of [state.display.frames, state.display.pictures]) {
        count.count = 0;
        count.longestGapMs = 0;
      }
    },
    // watcher(rgba, newFrame) is called with every picture the program hands over, before any
    // refresh paints it (or drops it for a newer one).
    watchPictures(watcher) {
      state.display.watchers.push(watcher);
    },
  };
}
