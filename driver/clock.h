// SPDX-License-Identifier: MIT
// The frame clock: the 100 Hz tick, the music's sync value, and the frame-loop helpers that
// every scene is built from.
#pragma once

#include <atomic>
#include <cstdint>

// TickCount (ticks of 1/100 s since the first scene began) and SyncValue (the parameter of the
// last sync mark passed) are plexo's, so that the effects and the hosts can read them too; the
// demo advances them with the two routines below.
#include "gfxlib/ticks.h"

#include "driver/announcements.h"

extern std::int32_t frameTick;                // TickCount as the previous frame took it

// The frame clock started afresh: the next frame waits for the next tick.
inline void restartFrameClock() { frameTick = tolvin::TickCount.load(); }

// How a scene's frame clock starts: afresh, so that its first frame waits for the next tick, or
// carried on from the scene before, so that its first frame also applies the ticks since that
// scene's last frame.
enum class FrameClock { restarts, carriesOn };

// The way every scene begins, after its set-up: its frame clock, then its announcement.
inline void beginScene(int scene, FrameClock clock) {
    if (clock == FrameClock::restarts) restartFrameClock();
    announceScene(scene);
}

// Called by the sound system's timer, 100 times a second.
std::int32_t onTimerTick();
// Called by the music player for every played row that carries a sync mark.
std::int32_t onMusicSync(std::int32_t value, std::int32_t position, std::int32_t row);

// Waits until TickCount moves away from frameTick, takes one reading of it, and returns the
// ticks that passed (always at least 1); frameTick becomes that reading.
std::int32_t waitForTick();

// Ends the demo through exitDemo when Esc was the last key byte.
void escapeTest();

// Blocking waits without drawing, testing Esc in every pass.
void waitUntilTick(std::int32_t tick);       // until TickCount >= tick
void waitUntilSyncAbove(std::int32_t value); // until SyncValue > value

// One frame of a scene: wait for the tick, draw (including waitRetrace and showFrame),
// apply the per-tick step once for every tick that passed, store the derived values,
// then the Esc test. The scene tests its own end condition around it.
template <class Draw, class Step, class After>
void playFrame(Draw&& draw, Step&& step, After&& after) {
    const std::int32_t elapsedTicks = waitForTick();
    draw();
    for (std::int32_t i = 0; i < elapsedTicks; ++i) step();
    after();
    escapeTest();
}

template <class Draw, class Step>
void playFrame(Draw&& draw, Step&& step) {
    playFrame(draw, step, [] {});
}

// The other shape, for a scene that shows its frame before it waits: draw (including
// waitRetrace and showFrame), wait for the tick, the per-tick steps, the stored values, the Esc
// test. The first frame is drawn before any tick has passed.
template <class Draw, class Step, class After>
void playFrameShownFirst(Draw&& draw, Step&& step, After&& after) {
    draw();
    const std::int32_t elapsedTicks = waitForTick();
    for (std::int32_t i = 0; i < elapsedTicks; ++i) step();
    after();
    escapeTest();
}
