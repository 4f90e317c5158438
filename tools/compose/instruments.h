// SPDX-License-Identifier: MIT
// The song's instruments, synthesised here: no sample files, no clock, fixed noise seeds.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/compose/xm_writer.h"

namespace compose {

// Instrument numbers as the pattern cells name them (1-based, in the order of synthesiseInstruments).
enum class Instrument : std::uint8_t {
    kick = 1,
    snare,
    clap,
    closedHat,
    openHat,
    crash,
    riser,
    bass,
    pad,
    lead,
    pluck,
    bell,
    widePad,   // the pad again with other detunings: its twin on the other side
    shaker,    // sixteenths of bright noise: the air above the hats
    ride,      // a long, pinging cymbal for the quarter notes
    keys,      // a struck electric piano, for chords and broken chords
    strings,   // bright, slow ensemble saws: the climaxes' pad
    instrumentCount = Instrument::strings
};

// Every sample is rendered at this rate: four times the XM reference rate, so a drum played
// at C-4 with relative note +24 sounds at its own pitch.
constexpr int synthRate = 8363 * 4;

// The riser sweeps up over this long; the arrangement starts it part-way in for shorter builds.
constexpr double riserSeconds = 3.7;

std::vector<XmInstrument> synthesiseInstruments();

}  // namespace compose
