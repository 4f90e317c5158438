// SPDX-License-Identifier: MIT
// The score's vocabulary: chords, the parts that play them bar by bar, the tunes, and the
// building blocks that the sections are written with.
#pragma once

#include <string_view>
#include <vector>

#include "tools/compose/instruments.h"
#include "tools/compose/song_grid.h"
#include "tools/compose/tempo_plan.h"

namespace compose {

// ---- harmony ----------------------------------------------------------------------------

struct Chord {
    int root;     // pitch class, 0 = C
    int third;    // 3 or 4 semitones
};

std::vector<Chord> progression(std::string_view names);

Chord chordNamed(std::string_view name);

// The lowest pitch of the given class at or above `floor`.
int pitchAtOrAbove(int pitchClass, int floor);

// Root, third and fifth, then the same an octave up, and so on.
int chordTone(const Chord& c, int index);

Chord transposed(Chord c, int semitones);

// ---- parts ------------------------------------------------------------------------------

void pan(SongGrid* g, int row, int channel, int position);

// A held chord stays; a new one swells on the other bank while the old one is released.
// Its three voices sit left, centre and right, each with a twin on the other side.
void padChord(SongGrid* g, int row, const Chord& c, int volume);

int bassRoot(const Chord& c);

void bassOffbeats(SongGrid* g, int bar, const Chord& c, int volume);

void bassRolling(SongGrid* g, int bar, const Chord& c, int volume);

// Syncopated: the root on one, the octave pushed ahead of two and four.
void bassPushed(SongGrid* g, int bar, const Chord& c, int volume);

void bassLong(SongGrid* g, int bar, const Chord& c, int volume);

void kicks(SongGrid* g, int bar, bool halfTime, int volume);

// Kick on one, the and of two and on three: a broken beat.
void brokenKicks(SongGrid* g, int bar, int volume);

void claps(SongGrid* g, int bar, int volume);

void closedHats(SongGrid* g, int bar, int step, int volume);

void openHats(SongGrid* g, int bar, int volume);

// Sixteenths, the offbeat ones leaning forward.
void shakers(SongGrid* g, int bar, int volume);

void rides(SongGrid* g, int bar, int volume);

void crash(SongGrid* g, int row, int volume);

// A snare roll over `rows` rows that ends at `end`, every `step` rows, swelling.
void snareRoll(SongGrid* g, int end, int rows, int step, int from, int to);

// The riser starts part-way into its sample so that its top lands on `end`.
void riserInto(SongGrid* g, int end, int rows, double seconds, int volume);

// Two-octave climbing arpeggio of the chord, every `step` rows, bouncing left and right, on
// the section's arpeggio voice. The electric piano plays it as broken chords instead: root
// and fifth low, the third and the octave answering above, so it does not sound like the
// pluck on another instrument.
void arpeggio(SongGrid* g, int row, int rows, const Chord& c, int step, int volume);

// ---- the tunes --------------------------------------------------------------------------

// The hook, in A minor over Am F C G: a 3-3-2 figure climbing through each chord.
inline constexpr std::string_view hookBars[] = {
    "e5 . - a5 . - c6 . b5 . - a5 . - e5 .",
    "f5 . - a5 . - c6 . a5 . - f5 . - e5 .",
    "e5 . - g5 . - c6 . b5 . - g5 . - e5 .",
    "d5 . - g5 . - b5 . d6 . . . . b5 . -",
};
inline constexpr std::string_view hookAnswer = "d5 . - g5 . - b5 . c6 . - b5 . - g5 .";

// The hook turned round, falling where it climbed, over F G Em Am.
inline constexpr std::string_view turnedBars[] = {
    "c6 . . . a5 . . . c6 . d6 . c6 . a5 .",
    "b5 . . . g5 . . . d5 . . . g5 . b5 .",
    "b5 . . . . . . . g5 . e5 . g5 . b5 .",
    "c6 . . . b5 . a5 . . . . . e5 . . -",
};

// The long melody over F G Am Am Dm G C E.
inline constexpr std::string_view themeBars[] = {
    "a5 . . . . . . . c6 . . . a5 . g5 .",
    "g5 . . . . . . . d5 . . . g5 . a5 .",
    "a5 . . . . . . . . . . . e5 . . .",
    "c6 . . . b5 . . . a5 . . . e5 . . .",
    "f5 . . . . . . . a5 . . . d6 . . .",
    "d6 . . . . . c6 . b5 . . . g5 . . .",
    "e6 . . . . . d6 . c6 . . . g5 . . .",
    "g#5 . . . . . . . b5 . . . e6 . . -",
};

// A driving figure for the tunnel over Am G F E, on the lead an octave down.
inline constexpr std::string_view tunnelRiff[] = {
    "a4 . a4 c5 . a4 e5 . a4 . g5 . e5 . c5 .",
    "g4 . g4 b4 . g4 d5 . g4 . f5 . d5 . b4 .",
    "f4 . f4 a4 . f4 c5 . f4 . e5 . c5 . a4 .",
    "e4 . e4 g#4 . e4 b4 . e4 . d5 . b4 . g#4 .",
};

// Slow bell lines: the opening's call, the flight's.
inline constexpr std::string_view titleBell = "e5 . . . . . . . a5 . . . b5 . . . | c6 . . . . . . . b5 . . . g5 . . .";
inline constexpr std::string_view flightBell[] = {
    "e5 . . . . . . . . . . . a5 . . .", "g5 . . . . . . . e5 . . . . . . .",
    "d5 . . . . . . . . . . . g5 . . .", "b5 . . . . . . . a5 . . . g5 . . .",
    "a5 . . . . . . . . . . . c6 . . .", "a5 . . . . . . . f5 . . . . . . .",
    "g#5 . . . . . . . . . . . b5 . . .", "e5 . . . . . . . . . . . . . . -",
};

// A written bar must fill its sixteen rows; a miscounted line stops the composer.
void playBar(SongGrid* g, int row, int channel, Instrument instrument, std::string_view line, int volume, int transpose);

void hookBar(SongGrid* g, int row, int bar, int volume, int transpose);

const std::vector<Chord>& mainChords();

// ---- building blocks of the sections ----------------------------------------------------

using BassLine = void (*)(SongGrid*, int, const Chord&, int);

// The full groove: drums, bass, pad, at `level` (0 quiet .. 13 loudest).
void fullBar(SongGrid* g, int bar, const Chord& c, bool withCrash, int level = 8, BassLine bass = bassOffbeats);

// The short last bar of a section: a kick, then a snare fill that swells into the next cue.
void shortBarFill(SongGrid* g, const Section& s, int from, int to);

// Every section that follows another opens on a downbeat: kick and crash, loud or soft.
void downbeat(SongGrid* g, int row, int volume);

template <typename Body>
void eachBar(const Section& s, Body body) {
    for (int b = 0; b < s.bars(); ++b) body(s.firstRow + b * rowsPerBar, b);
}

}  // namespace compose
