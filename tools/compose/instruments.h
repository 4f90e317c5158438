// SPDX-License-Identifier: MIT
// The song's instruments, synthesised here: no sample files, no clock, fixed noise seeds.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/compose/xm_writer.h"

// Instrument numbers as the pattern cells name them (1-based, in the order of synthesiseInstruments).
enum Instrument : std::uint8_t {
    Kick = 1,
    Snare,
    Clap,
    ClosedHat,
    OpenHat,
    Crash,
    Riser,
    Bass,
    Pad,
    Lead,
    Pluck,
    Bell,
    WidePad,   // the pad again with other detunings: its twin on the other side
    Shaker,    // sixteenths of bright noise: the air above the hats
    Ride,      // a long, pinging cymbal for the quarter notes
    Keys,      // a struck electric piano, for chords and broken chords
    Strings,   // bright, slow ensemble saws: the climaxes' pad
    InstrumentCount = Strings
};

// Every sample is rendered at this rate: four times the XM reference rate, so a drum played
// at C-4 with relative note +24 sounds at its own pitch.
constexpr int SynthRate = 8363 * 4;

// The riser sweeps up over this long; the arrangement starts it part-way in for shorter builds.
constexpr double RiserSeconds = 3.7;

std::vector<XmInstrument> synthesiseInstruments();
