// SPDX-License-Identifier: MIT
// The score: what each section plays, written into the song's grid.
#pragma once

#include "tools/compose/instruments.h"
#include "tools/compose/song_grid.h"
#include "tools/compose/tempo_plan.h"

namespace compose {

// The key and the colours of each stretch of the song. The opening stays in A minor; the
// tunnels climb to B and C sharp minor and come home for the radial tunnel; the flight turns
// to G minor with the electric piano; the sliding object sits in E minor, and its departure
// on E major leads home to A for the end. The text panel sets its own keys bar by bar.
struct SectionSound {
    int transpose = 0;
    Instrument arpeggio = Instrument::pluck;
    Instrument twin = Instrument::widePad;
};

SectionSound soundOf(Mood mood);

// Writes section s into g, inside the rows it owns.
void writeSection(SongGrid* g, const Section& s);

// The part on channel source again on channel echoTo, `delay` rows later and softer: the
// tracker's echo. A panning of -1 mirrors the original's (left becomes right); otherwise the
// echo sits at that panning.
void writeEcho(SongGrid* g, int source, int echoTo, int delay, int percent, int panning);

}  // namespace compose
