// SPDX-License-Identifier: MIT
// A first program over plexo, the screen effects and the 3D engine: a picture fades in from
// black and a lit cube turns in front of it. The same scene runs in a window (first-scene,
// over the SDL2 host) and on the recorder's virtual clock (first-scene-record, over the
// virtual host), which writes the frames as PNG files.
#pragma once

#include <cstdint>

// Plays the scene until Esc, or until TickCount reaches untilTick when it is above 0; returns
// the program's exit code (0, or the error code of what failed, its message printed).
int playFirstScene(std::int32_t untilTick);
