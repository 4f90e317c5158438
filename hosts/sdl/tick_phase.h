// SPDX-License-Identifier: MIT
// Where the ticks put the retraces. The recorder begins a retrace with every tenth tick of
// TickCount (seven retraces a tenth of a second, both counted from TickCount 0), so a scene
// that draws a frame every two retraces shows each step of its animation at one place of the
// song. The real-time host keeps the same phase on its free-running retrace grid, taken from
// the moments its timer advances TickCount, which follow the music as it is heard: each
// retrace then shows what the recorder's shows at that point of the song. A grid locked to a
// display near 70 Hz keeps the display's phase instead.
#pragma once

#include <cstdint>

#include "hosts/sdl/refresh_pacing.h"
#include "gfxlib/global_names.h"

namespace tolvin {

// A tick comes up to a wake-up of the timer late (a millisecond, more on a loaded machine), and
// never early: the earliest of a tenth of a second of them tells the phase.
constexpr int ticksPerPhase = 10;
// A tick further than this from the phase is news: one earlier, or two later in a row (not one
// tick held up), move the phase at once, as does the first tick after TickCount was set back
// (the song starting, for the demo), so the first frames of a scene already fall in place.
constexpr std::int64_t phaseJumpNs = 2'000'000;
// The retrace begins this long after the tick's own moment, so that a tick that comes before a
// retrace in the recorder (1.4 ms before it at the least) reaches the program before it too,
// late by a timer wake-up; one that comes 1.4 ms after it still comes after.
constexpr std::int64_t tickLeadNs = 1'000'000;

struct TickPhase {
    bool any = false;
    std::int32_t lastTick = 0;
    int seen = 0;                  // ticks taken into the current tenth of a second
    std::int64_t firstNs = 0;      // the boundary the window's first tick implies
    std::int64_t earliestNs = 0;   // the earliest boundary of the window, near firstNs
    std::int64_t laterNs = -1;     // a boundary one tick implied beyond phaseJumpNs later
    bool settled = false;          // a phase has been found
    std::int64_t boundaryNs = 0;   // a boundary time the phase settled on last
    // One boundary that shares its instant with a tick, as the recorder's retrace 7j does with
    // tick 10j: the boundary's time and the tick's number, from the same tick as boundaryNs.
    std::int64_t sharedNs = 0;
    std::int32_t sharedTick = 0;
    std::int64_t windowSharedNs = 0;   // the same for the window's earliest tick
    std::int32_t windowSharedTick = 0;
};

// TickCount became tick at deliveredNs (steady clock). Every ticksPerPhase ticks the phase
// settles on the earliest boundary they imply; a jump moves it at once.
void tickPhaseObserve(TickPhase* phase, std::int32_t tick, std::int64_t deliveredNs);

// Moves the grid the least way so that one of its boundaries falls at boundaryNs. A boundary
// already passed stays passed: a move that would put the last one back into the future waits
// (false, the grid unchanged) for a later call, when now is past its new place; a move the
// other way only brings the next boundary sooner.
bool gridOnPhase(RetraceGrid* grid, std::int64_t boundaryNs, std::int64_t now);

// The boundary of the grid at time boundaryNs shares its instant with a tick, and which: the
// tick's number, or -1 when no tick falls there (seven retraces a tenth of a second, so one
// boundary in seven has one). A program's retrace wait that reaches that boundary also waits
// for its tick, and a tick that comes a little before the boundary already counts it passed,
// as in the recorder, where both are one instant.
std::int32_t tickSharingBoundary(const TickPhase& phase, std::int64_t boundaryNs);

// The real-time timer's phase so far (defined by the timer, timer_sdl.cpp): false before its
// ticks have settled on one.
bool timerTickPhase(TickPhase* phase);

}  // namespace tolvin
