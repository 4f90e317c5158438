// SPDX-License-Identifier: MIT
// The tempo planner: the song cut into sections, one for each moment of the cue sheet, each of
// whole beats (or half beats) whose integer tempos land its end on the next cue.
#pragma once

#include <string>
#include <vector>

#include "tools/compose/arrangement.h"

constexpr int Speed = 6;  // ticks per row throughout
constexpr int RowsPerBeat = 4;
constexpr int RowsPerBar = 16;
constexpr int RowsPerPattern = 64;

// A tick lasts 2.5 / BPM seconds; players mix whole samples per tick, and at the recorder's
// 44100 Hz that drops the fraction, which over four minutes adds up to a twentieth of a second.
constexpr int PlaybackRate = 44100;

// The text panel changes its line 21 times after the first: a section of the song for each.
constexpr int TextLineChanges = 21;

// The length of a row at bpm, as the players mix it.
double rowSeconds(int bpm);

// In song order: the tempo of a section follows from where its mood stands in this list.
enum class Mood {
    Drift, Halt, Turn, Particles, Whiteout, Title, Water, Splash, SecondLogo,  // the opening, at 120
    Spinning, Fade, Dawn, Rotate, Star, Reversal, Wobble, Return, Tunnel, FirstPass, SecondPass, Radial,
    Flight, Sinking, Turning, Approach, Rising,                               // the middle, at 130
    Peak, Panel, Line, FlyThrough, Slide, Departure, Outro,
};

struct Section {
    Mood mood = Mood::Drift;
    int syncValue = 0;        // 0 when the section starts without a mark
    const char* what = nullptr;  // the moment it starts on, when it has no mark
    double cueStart = 0;
    double cueEnd = 0;
    bool endsOnCue = false;   // every section but the outro ends where the next one's cue is
    int firstRow = 0;
    int rows = 0;
    int unitRows = RowsPerBeat;
    std::vector<int> unitBpm;
    int stretchBar = 0;       // bars since the text panel began, for its sections
    int bars() const { return rows / RowsPerBar; }
    int tailRows() const { return rows % RowsPerBar; }  // a short last bar
    int end() const { return firstRow + rows; }
};

// The sections of plan, timed; false with a message when the plan cannot be met.
bool planSections(const CuePlan& plan, std::vector<Section>* sections, std::string* error);
