// SPDX-License-Identifier: MIT
// The first demo to build on the Tolvin libraries: a torus made in memory turns over a plasma,
// a line of text stands above it, and a song plays, until Esc. The same demo runs in a window
// (first-demo, over the SDL2 host) and on the recorder's virtual clock (first-demo-record, over
// the virtual host), which keeps every frame as a PNG file and the music as a WAV file.
#pragma once

#include <cstdint>

// Where the text goes and what it says, for whoever checks the frames.
constexpr int firstDemoTextX = 112, firstDemoTextY = 16;
constexpr const char* firstDemoText = "HELLO TOLVIN";

// Plays the demo with the XM song at songPath until Esc; returns the program's exit code (0,
// or 1 with the message of what failed printed).
int playFirstDemo(const char* songPath);
