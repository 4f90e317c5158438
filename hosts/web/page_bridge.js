// SPDX-License-Identifier: MIT
// The page's side of hosts/web/page_bridge.h: each call goes on to the page object that
// page.js hands the module (Module.page), which owns the canvas, the panel and the sound.
mergeInto(LibraryManager.library, {
  // The demo's waits: asyncify unwinds the demo to the browser, and the page wakes it after ms.
  tolvin_page_sleep__deps: ['$callUserCallback'],
  tolvin_page_sleep: function (ms) {
    Asyncify.handleSleep(function (wakeUp) {
      Module['page'].sleep(ms, function () { callUserCallback(wakeUp); });
    });
  },

  tolvin_page_display_open: function (width, height) {
    return Module['page'].displayOpen(width, height) ? 1 : 0;
  },
  tolvin_page_display_show: function (rgba, width, height, newFrame) {
    Module['page'].displayShow(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height,
                               newFrame !== 0);
  },
  tolvin_page_display_close: function () {
    Module['page'].displayClose();
  },

  tolvin_page_setup_open: function () {
    Module['page'].setupOpen();
  },
  tolvin_page_setup_show: function (view) {
    Module['page'].setupShow(JSON.parse(UTF8ToString(view)));
  },
  tolvin_page_setup_wait__deps: ['$callUserCallback'],
  tolvin_page_setup_wait: function () {
    Asyncify.handleSleep(function (wakeUp) {
      Module['page'].setupWait(function () { callUserCallback(wakeUp); });
    });
  },

  tolvin_page_audio_available: function () {
    return Module['page'].audio.available() ? 1 : 0;
  },
  tolvin_page_audio_open: function (rate) {
    Module['page'].audio.open(rate);
  },
  tolvin_page_audio_ready: function (error, errorSize) {
    var state = Module['page'].audio.ready();
    if (state < 0) stringToUTF8(Module['page'].audio.error(), error, errorSize);
    return state;
  },
  tolvin_page_audio_taken: function () {
    return Module['page'].audio.taken();
  },
  tolvin_page_audio_heard: function () {
    return Module['page'].audio.heard();
  },
  tolvin_page_audio_push: function (left, right, frames) {
    Module['page'].audio.push(HEAPF32.subarray(left >> 2, (left >> 2) + frames),
                              HEAPF32.subarray(right >> 2, (right >> 2) + frames));
  },
  tolvin_page_audio_close: function () {
    Module['page'].audio.close();
  },
});
