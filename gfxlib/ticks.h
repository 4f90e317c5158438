// SPDX-License-Identifier: MIT
/// @file
/// The two clocks a demo paces itself by: TickCount, the 100 Hz tick, and SyncValue, the last
/// sync mark of the music.
///
/// They live here, in the lowest layer, beside the keyboard's lastScanCode, because every
/// layer reads them: the screen effects' palette fades wait on TickCount, the scenes of a demo
/// count their steps by it, and the hosts' traces and scripted keys look at both. None of these
/// may reach up into the program that advances them. Each has one writer, a routine that runs
/// beside the main thread: the program's timer routine (the demo registers its onTimerTick
/// with the sound system's timer; a program without music can call startTickTimer), and its
/// sync routine, which the sound system calls for every sync mark of the song. The main thread
/// sets them only to reset them, and reads them afresh in every test (relaxed loads suffice).
#pragma once

#include <atomic>
#include <cstdint>

#include "gfxlib/types.h"
#include "gfxlib/global_names.h"

namespace tolvin {

/// Ticks of 1/100 s, counted by the program's timer routine since the program last set it
/// to 0.
extern std::atomic<std::int32_t> TickCount;
/// The parameter (0..255) of the last sync mark the music has passed; 0 until the first.
extern std::atomic<std::int32_t> SyncValue;

/// Has the host's timer add 1 to TickCount 100 times a second, for a program that does not
/// take its tick from the sound system's timer (sound.h, soundSetTimer). The host runs one
/// timer at a time.
/// @return 0 on success; errTimerUnavailable when the host's timer is already running or
///         the host cannot start one.
[[nodiscard]] ErrorCode startTickTimer();
/// Stops the timer that startTickTimer started; TickCount keeps its value.
void stopTickTimer();

/// The timer routine that adds 1 to TickCount and returns the new value: what startTickTimer
/// runs, and what a program gives the sound system's timer (soundSetTimer) to drive the same
/// tick from the music's clock.
std::int32_t advanceTickCount();

/// The frame loop's wait: until TickCount moves on from *last, every pass letting the host pump
/// its events (or move its clock). Returns the ticks that passed, at least 1, and sets *last to
/// the new count; returns 0 at once, *last unchanged, when no timer runs (the wait would never
/// end) or the user asked the program to end (host::quitRequested: the window closed, SIGINT,
/// SIGTERM).
std::int32_t waitForTicks(std::int32_t* last);

}  // namespace tolvin
