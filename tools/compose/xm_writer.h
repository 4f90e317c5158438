// SPDX-License-Identifier: MIT
// A writer for Extended Module files (version 0x0104): header, packed patterns, instruments
// with volume envelopes, and 16- or 8-bit delta-coded samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace compose {

// One cell of a pattern. Zero in a field means "nothing there", as in the packed format.
struct XmCell {
    std::uint8_t note = 0;        // 1..96 (1 = C-0), 97 = key off
    std::uint8_t instrument = 0;  // 1..128
    std::uint8_t volume = 0;      // volume column byte: 0x10..0x50 sets 0..64
    std::uint8_t effect = 0;      // effect type, 0..35 (32 is W, the sync mark)
    std::uint8_t param = 0;

    bool operator==(const XmCell&) const = default;
};

constexpr std::uint8_t xmKeyOff = 97;
constexpr std::uint8_t xmEffectTempo = 0x0F;  // Fxx: speed below 0x20, BPM from 0x20
constexpr std::uint8_t xmEffectSync = 32;     // W

// A pattern of rows x channels cells, row-major.
struct XmPattern {
    int rows = 64;
    std::vector<XmCell> cells;

    bool operator==(const XmPattern&) const = default;
};

struct XmEnvelopePoint {
    std::uint16_t tick = 0;
    std::uint16_t value = 0;  // 0..64
};

// Volume envelope; empty points means the instrument plays its sample at a flat volume.
struct XmEnvelope {
    std::vector<XmEnvelopePoint> points;  // at most 12, ticks rising, the first at tick 0
    int sustainPoint = -1;                // index of the point held until key off, or -1
};

struct XmSample {
    std::string name;
    std::vector<std::int16_t> data;
    std::uint32_t loopStart = 0;   // in sample frames
    std::uint32_t loopLength = 0;  // 0: no loop; otherwise a forward loop
    std::uint8_t volume = 64;
    std::int8_t finetune = 0;      // 1/128 semitone
    std::uint8_t panning = 128;
    std::int8_t relativeNote = 0;  // semitones added to the played note
    bool eightBit = false;         // stored as 8-bit deltas: half the bytes, 48 dB of range
};

struct XmInstrument {
    std::string name;
    XmSample sample;               // every instrument here maps all notes to its one sample
    XmEnvelope volumeEnvelope;
    std::uint16_t fadeout = 0;     // volume lost per tick after key off, of 32768
    std::uint8_t vibratoDepth = 0; // automatic vibrato (sine)
    std::uint8_t vibratoRate = 0;
    std::uint8_t vibratoSweep = 0;
};

struct XmModule {
    std::string name;
    std::string tracker = "tolvin compose";
    int channels = 8;              // 1..32
    int speed = 6;                 // ticks per row
    int bpm = 125;
    int restartPosition = 0;
    std::vector<std::uint8_t> orders;
    std::vector<XmPattern> patterns;
    std::vector<XmInstrument> instruments;
};

// Serialises the module; false with a message when a count or value is out of the format's range.
bool writeXm(const XmModule& module, std::vector<std::uint8_t>* bytes, std::string* error);

}  // namespace compose
