// SPDX-License-Identifier: MIT
// The tempo planner: the song cut into sections, one for each moment of the cue sheet, each of
// whole beats (or half beats) whose integer tempos land its end on the next cue.
#pragma once

#include <string>
#include <vector>

#include "tools/compose/arrangement.h"

namespace compose {

constexpr int ticksPerRow = 6;  // ticks per row throughout
constexpr int rowsPerBeat = 4;
constexpr int rowsPerBar = 16;
constexpr int rowsPerPattern = 64;

// A tick lasts 2.5 / BPM seconds; players mix whole samples per tick, and at the recorder's
// 44100 Hz that drops the fraction, which over four minutes adds up to a twentieth of a second.
constexpr int playbackRate = 44100;

// The text panel changes its line 21 times after the first: a section of the song for each.
constexpr int textLineChanges = 21;

// The length of a row at bpm, as the players mix it.
double rowSeconds(int bpm);

// In song order: the tempo of a section follows from where its mood stands in this list.
enum class Mood {
    drift, halt, turn, particles, whiteout, title, water, splash, secondLogo,  // the opening, at 120
    spinning, fade, dawn, rotate, star, reversal, wobble, returning, tunnel, firstPass, secondPass, radial,
    flight, sinking, turning, approach, rising,                               // the middle, at 130
    peak, panel, line, flyThrough, slide, departure, outro,
};

struct Section {
    Mood mood = Mood::drift;
    int syncValue = 0;        // 0 when the section starts without a mark
    const char* what = nullptr;  // the moment it starts on, when it has no mark
    double cueStart = 0;
    double cueEnd = 0;
    bool endsOnCue = false;   // every section but the outro ends where the next one's cue is
    int firstRow = 0;
    int rows = 0;
    int unitRows = rowsPerBeat;
    std::vector<int> unitBpm;
    int stretchBar = 0;       // bars since the text panel began, for its sections
    int bars() const { return rows / rowsPerBar; }
    int tailRows() const { return rows % rowsPerBar; }  // a short last bar
    int end() const { return firstRow + rows; }
};

// The sections of plan, timed; false with a message when the plan cannot be met.
bool planSections(const CuePlan& plan, std::vector<Section>* sections, std::string* error);

}  // namespace compose
