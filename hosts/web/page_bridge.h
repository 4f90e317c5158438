// SPDX-License-Identifier: MIT
// What the web host asks of the page around it (page_bridge.js hands each call to page.js,
// which owns the canvas, the text panel and the sound output). All of it runs on the page's
// one thread, between the demo's waits.
#pragma once

#include <cstdint>

namespace tolvin {

extern "C" {

// Gives the page to the browser for ms milliseconds; the demo goes on where it stopped.
void tolvin_page_sleep(int ms);

// The canvas: shown in place of the text panel, then one picture of width x height RGBA
// pixels at a time (newFrame: the demo showed a frame, rather than the DAC changing under the
// last one), then the text panel back.
int tolvin_page_display_open(int width, int height);
void tolvin_page_display_show(const std::uint8_t* rgba, int width, int height, int newFrame);
void tolvin_page_display_close();

// The set-up panel: opened, then shown as the menu stands each time it changes (view: the
// menu's texts as JSON, setup_web.cpp's menuView). The wait gives the page to the browser until
// the page wakes the program: the viewer has answered (tolvin_setup_key) and the data files
// are in place.
void tolvin_page_setup_open();
void tolvin_page_setup_show(const char* view);
void tolvin_page_setup_wait();

// The browser's sound output. available: whether the browser has Web Audio at all. open
// starts it at rate (the audio context itself was made when the viewer pressed Enter, as
// browsers want); ready is 0 while it starts, 1 once it takes samples, -1 with a message.
int tolvin_page_audio_available();
void tolvin_page_audio_open(int rate);
int tolvin_page_audio_ready(char* error, int errorSize);
// Sample frames the output has taken from what was pushed, or -1 while the browser holds it
// stopped; and of those, the frames the loudspeakers have played by now (later than taken by
// the output's own buffering and latency).
double tolvin_page_audio_taken();
double tolvin_page_audio_heard();
void tolvin_page_audio_push(const float* left, const float* right, int frames);
void tolvin_page_audio_close();

}  // extern "C"

}  // namespace tolvin
