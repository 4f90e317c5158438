// SPDX-License-Identifier: MIT
// Writes small XM modules for the tests: header, order table, patterns, no instruments.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace xmtest {

// Builds an XM module as a byte vector from a Song that the test fills in. write emits the header
// and a fixed-size order table, then each pattern in list order with its cells encoded by
// packCells, and last the optional instrument. Multi-byte numbers go out low byte first through
// put16 and put32. Song.channels must match the channel count the test passed to Pattern::at,
// because packCells works out cell positions from it again.
struct Cell {
    std::uint8_t note = 0, instrument = 0, volume = 0, effect = 0, parameter = 0;
};

struct Pattern {
    int rows = 64;
    std::vector<Cell> cells;   // rows x channels, row by row; missing cells are empty

    Cell& at(int row, int channel, int channels) {
        const std::size_t index = static_cast<std::size_t>(row) * channels + channel;
        // The vector grows only as far as the cell asked for. Growing can move the cells, so a
        // reference from an earlier call must not be used after another call to at.
        if (cells.size() <= index) cells.resize(index + 1);
        return cells[index];
    }
};

struct Song {
    int channels = 4;
    int speed = 6;
    int bpm = 125;
    int restart = 0;
    std::vector<std::uint8_t> orders{0};
    std::vector<Pattern> patterns;
    bool packed = true;   // flag-byte cells, or five plain bytes per cell
    bool squareWave = false;   // instrument 1: a looped full-scale 8-bit square wave
};

inline void put16(std::vector<std::uint8_t>* out, int value) {
    out->push_back(static_cast<std::uint8_t>(value));
    out->push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void put32(std::vector<std::uint8_t>* out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<std::uint8_t>(value >> shift));
}

// Fills a field of fixed width: shorter text is padded with zero bytes and longer text is cut.
// "square" in 22 bytes gives 6 letters and 16 zeros.
inline void putText(std::vector<std::uint8_t>* out, const std::string& text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) out->push_back(i < text.size() ? text[i] : 0);
}

inline std::vector<std::uint8_t> packCells(const Song& song, const Pattern& pattern) {
    std::vector<std::uint8_t> data;
    for (int row = 0; row < pattern.rows; ++row) {
        for (int channel = 0; channel < song.channels; ++channel) {
            const std::size_t index = static_cast<std::size_t>(row) * song.channels + channel;
            const Cell cell = index < pattern.cells.size() ? pattern.cells[index] : Cell{};
            const std::uint8_t fields[5] = {cell.note, cell.instrument, cell.volume, cell.effect,
                                            cell.parameter};
            // A plain cell starts with its note, and XM readers take a first byte with the top bit
            // set as packing flags, so notes must stay below 0x80 here.
            if (!song.packed) {
                data.insert(data.end(), fields, fields + 5);
                continue;
            }
            // Bit 7 marks a packed cell, and bits 0 to 4 tell which of the five fields follow.
            // Note 49 with volume 0x40 gives flags 0x85, then 0x31 and 0x40; an empty cell is the
            // single byte 0x80.
            std::uint8_t flags = 0x80;
            for (int f = 0; f < 5; ++f) {
                if (fields[f]) flags |= static_cast<std::uint8_t>(1 << f);
            }
            data.push_back(flags);
            for (int f = 0; f < 5; ++f) {
                if (fields[f]) data.push_back(fields[f]);
            }
        }
    }
    return data;
}

// One instrument with one sample: 32 bytes high, 32 low, looped, full volume, centre panning.
inline void putSquareWaveInstrument(std::vector<std::uint8_t>* out) {
    constexpr int length = 64;
    // Size of the instrument header, counting this field: 4 + 22 + 1 + 2 + 4 + 192 + 14 + 2 + 22 =
    // 263. A change to any field up to the sample header must change it too.
    put32(out, 263);
    putText(out, "square", 22);
    out->push_back(0);
    put16(out, 1);
    put32(out, 40);
    putText(out, "", 96 + 48 + 48);     // every note on sample 0, no envelopes
    putText(out, "", 14);               // envelope counts and loops, types, vibrato
    put16(out, 0);                      // fadeout
    putText(out, "", 22);
    put32(out, length);
    put32(out, 0);
    put32(out, length);
    out->push_back(64);
    out->push_back(0);
    out->push_back(1);                  // forward loop, 8-bit
    out->push_back(128);
    out->push_back(0);
    out->push_back(0);
    putText(out, "square", 22);
    // Sample bytes are stored as differences from the previous one.
    std::uint8_t previous = 0;
    for (int i = 0; i < length; ++i) {
        const std::uint8_t value = i < length / 2 ? 0x7F : 0x81;
        // The subtraction wraps to a byte: the first difference is 0x7F, the rest of the high half
        // 0, the step down 0x81 - 0x7F = 2, then 0 again.
        out->push_back(static_cast<std::uint8_t>(value - previous));
        previous = value;
    }
}

inline std::vector<std::uint8_t> write(const Song& song) {
    std::vector<std::uint8_t> out;
    putText(&out, "Extended Module: ", 17);
    putText(&out, "sync test", 20);
    out.push_back(0x1A);
    putText(&out, "tolvin tests", 20);
    put16(&out, 0x0104);
    // Header size counted from this field: 4 bytes, eight 16-bit values and the 256-byte order
    // table make 276.
    put32(&out, 276);
    put16(&out, static_cast<int>(song.orders.size()));
    put16(&out, song.restart);
    put16(&out, song.channels);
    put16(&out, static_cast<int>(song.patterns.size()));
    put16(&out, song.squareWave ? 1 : 0);   // instruments
    put16(&out, 1);   // linear frequency table
    put16(&out, song.speed);
    put16(&out, song.bpm);
    for (int i = 0; i < 256; ++i) out.push_back(i < static_cast<int>(song.orders.size()) ? song.orders[i] : 0);
    for (const Pattern& pattern : song.patterns) {
        const std::vector<std::uint8_t> data = packCells(song, pattern);
        // Pattern header size, this field included: 4 + 1 + 2 + 2.
        put32(&out, 9);
        out.push_back(0);
        put16(&out, pattern.rows);
        // The size field has 16 bits, so a pattern's cells must take fewer than 65536 bytes. 64
        // rows of 4 plain channels take 1280.
        put16(&out, static_cast<int>(data.size()));
        out.insert(out.end(), data.begin(), data.end());
    }
    if (song.squareWave) putSquareWaveInstrument(&out);
    return out;
}

}  // namespace xmtest
