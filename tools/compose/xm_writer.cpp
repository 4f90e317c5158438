// SPDX-License-Identifier: MIT
#include "tools/compose/xm_writer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace compose {

namespace {

// Checks a module, then serialises it into a byte vector: file header and order table, packed
// patterns, then each instrument followed by its sample. Nothing is written until checkModule has
// passed, and the narrowing casts and fixed-size loops that follow rely on the ranges it proved.
// All output goes through one sink that appends to the caller's vector; the exception is a
// pattern's packed size, which is filled in once its cells are written.
struct ByteSink {
    std::vector<std::uint8_t>* out;

    void u8(unsigned v) { out->push_back(static_cast<std::uint8_t>(v)); }
    // Low byte first whatever the host's byte order: 0x0104 goes out as 04 01. Higher bits are
    // dropped silently, so callers must pass values that fit.
    void u16(unsigned v) {
        u8(v & 0xFF);
        u8((v >> 8) & 0xFF);
    }
    void u32(std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    // Fixed-width text field, padded with zero bytes (the header's first name pads with spaces
    // in some trackers; zeros are what every loader accepts).
    void text(const std::string& s, std::size_t width) {
        // A string longer than width is cut without a terminator, so the fields after it keep
        // their offsets.
        for (std::size_t i = 0; i < width; ++i) u8(i < s.size() ? static_cast<unsigned char>(s[i]) : 0);
    }
    // Takes an index, not a pointer, because the vector may move its storage as it grows.
    void patchU16(std::size_t at, unsigned v) {
        (*out)[at] = static_cast<std::uint8_t>(v & 0xFF);
        (*out)[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    }
};

// Must match what writeXm emits: 4 bytes for this field, eight 16-bit values and 256 orders.
constexpr std::uint32_t HeaderSizeField = 276;      // from the header-size field to the order table's end
// Must match what writeInstrument emits before the sample header: 33 bytes up to the note map, 96
// for the map, 96 for the envelopes, 16 for settings and fadeout, 22 reserved.
constexpr std::uint32_t InstrumentHeaderSize = 263;  // an instrument with samples
constexpr std::uint32_t SampleHeaderSize = 40;

// A cell packs to a mask byte followed by the fields it holds, unless all five are present.
void packCell(ByteSink* sink, const XmCell& c) {
    // One bit per field, in writing order. Note 49 with instrument 2 gives mask 3 and the bytes 83
    // 31 02.
    unsigned mask = (c.note ? 1u : 0u) | (c.instrument ? 2u : 0u) | (c.volume ? 4u : 0u) |
                    (c.effect ? 8u : 0u) | (c.param ? 16u : 0u);
    // A reader tells the two forms apart by the first byte's top bit: a note is at most 97, so it
    // never looks like a mask.
    if (mask == 31) {
        sink->u8(c.note);
        sink->u8(c.instrument);
        sink->u8(c.volume);
        sink->u8(c.effect);
        sink->u8(c.param);
        return;
    }
    // An empty cell still costs one byte, 0x80, since cells carry no position of their own.
    sink->u8(0x80 | mask);
    if (c.note) sink->u8(c.note);
    if (c.instrument) sink->u8(c.instrument);
    if (c.volume) sink->u8(c.volume);
    if (c.effect) sink->u8(c.effect);
    if (c.param) sink->u8(c.param);
}

// Stops at the first failure and leaves error alone on success. Later tests build on earlier ones:
// rows and channels are known to be positive before they are multiplied as unsigned sizes.
bool checkModule(const XmModule& m, std::string* error) {
    auto fail = [error](const std::string& message) {
        *error = message;
        return false;
    };
    if (m.channels < 1 || m.channels > 32) return fail("channel count must be 1 to 32");
    if (m.speed < 1 || m.speed > 31) return fail("speed must be 1 to 31");
    if (m.bpm < 32 || m.bpm > 255) return fail("BPM must be 32 to 255");
    if (m.orders.empty() || m.orders.size() > 256) return fail("order table must hold 1 to 256 entries");
    if (m.restartPosition < 0 || m.restartPosition >= static_cast<int>(m.orders.size()))
        return fail("restart position lies outside the order table");
    if (m.patterns.empty() || m.patterns.size() > 256) return fail("pattern count must be 1 to 256");
    if (m.instruments.size() > 128) return fail("at most 128 instruments");
    for (std::uint8_t order : m.orders)
        if (order >= m.patterns.size()) return fail("order table names a missing pattern");
    for (const XmPattern& p : m.patterns) {
        if (p.rows < 1 || p.rows > 256) return fail("pattern rows must be 1 to 256");
        if (p.cells.size() != static_cast<std::size_t>(p.rows) * static_cast<std::size_t>(m.channels))
            return fail("pattern cell count does not match rows x channels");
        for (const XmCell& c : p.cells) {
            if (c.note > xmKeyOff) return fail("note beyond key off");
            // Cells count instruments from 1, so a number equal to the size is the last one, and 0
            // passes as none.
            if (c.instrument > m.instruments.size()) return fail("cell names a missing instrument");
            if (c.effect > 35) return fail("effect type beyond 35");
        }
    }
    for (const XmInstrument& ins : m.instruments) {
        const XmSample& s = ins.sample;
        if (s.data.empty()) return fail("instrument " + ins.name + " has an empty sample");
        // Doubled for 16-bit frames, this limit gives 0x7FFFFFFE, so the byte lengths fit in 32
        // bits.
        if (s.data.size() > 0x3FFFFFFF) return fail("sample too long");
        if (s.volume > 64) return fail("sample volume beyond 64");
        // Subtracting avoids a 32-bit sum of start and length that could wrap. With 100 values and
        // a start of 40, the length may reach 60.
        if (s.loopLength != 0 &&
            (s.loopStart >= s.data.size() || s.loopLength > s.data.size() - s.loopStart))
            return fail("loop of " + ins.name + " lies outside its sample");
        const auto& points = ins.volumeEnvelope.points;
        if (points.size() > 12) return fail("envelope of " + ins.name + " has more than 12 points");
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (points[i].value > 64) return fail("envelope value beyond 64");
            if (i == 0 ? points[i].tick != 0 : points[i].tick <= points[i - 1].tick)
                return fail("envelope of " + ins.name + " must start at tick 0 and rise");
        }
        // Without points, only a negative sustain point passes.
        if (ins.volumeEnvelope.sustainPoint >= static_cast<int>(points.size()))
            return fail("envelope sustain point beyond its points");
        if (ins.fadeout > 0xFFF) return fail("fadeout beyond 4095");
    }
    return true;
}

void writeInstrument(ByteSink* sink, const XmInstrument& ins) {
    sink->u32(InstrumentHeaderSize);
    sink->text(ins.name, 22);
    sink->u8(0);   // type
    sink->u16(1);  // samples
    sink->u32(SampleHeaderSize);
    for (int note = 0; note < 96; ++note) sink->u8(0);  // every note plays sample 0
    const auto& points = ins.volumeEnvelope.points;
    // All 12 slots are written to keep the header's size fixed; the count below says how many hold
    // points.
    for (std::size_t i = 0; i < 12; ++i) {
        sink->u16(i < points.size() ? points[i].tick : 0);
        sink->u16(i < points.size() ? points[i].value : 0);
    }
    for (int i = 0; i < 12; ++i) sink->u32(0);  // panning envelope, unused
    sink->u8(static_cast<unsigned>(points.size()));
    sink->u8(0);
    const int sustain = ins.volumeEnvelope.sustainPoint;
    sink->u8(sustain >= 0 ? static_cast<unsigned>(sustain) : 0);
    sink->u8(0);  // loop start point
    sink->u8(0);  // loop end point
    sink->u8(0);
    sink->u8(0);
    sink->u8(0);
    // Bit 0 turns the envelope on and bit 1 the sustain. The flag is what tells a sustain at point
    // 0 from none, as both store 0 above.
    sink->u8((points.empty() ? 0u : 1u) | (sustain >= 0 ? 2u : 0u));
    sink->u8(0);  // panning envelope off
    sink->u8(0);  // vibrato: sine
    sink->u8(ins.vibratoSweep);
    sink->u8(ins.vibratoDepth);
    sink->u8(ins.vibratoRate);
    sink->u16(ins.fadeout);
    for (int i = 0; i < 22; ++i) sink->u8(0);  // reserved

    const XmSample& s = ins.sample;
    const bool looped = s.loopLength != 0;
    // Loop fields arrive in frames: a 16-bit loop from 200 for 800 is stored as 400 and 1600.
    const std::uint32_t frameBytes = s.eightBit ? 1 : 2;   // lengths count bytes
    sink->u32(static_cast<std::uint32_t>(s.data.size()) * frameBytes);
    sink->u32(looped ? s.loopStart * frameBytes : 0);
    sink->u32(looped ? s.loopLength * frameBytes : 0);
    sink->u8(s.volume);
    sink->u8(static_cast<std::uint8_t>(s.finetune));
    sink->u8((looped ? 1u : 0u) | (s.eightBit ? 0u : 0x10u));  // forward loop, 16-bit
    sink->u8(s.panning);
    sink->u8(static_cast<std::uint8_t>(s.relativeNote));
    sink->u8(0);
    sink->text(s.name, 22);

    if (s.eightBit) {
        // The top byte of each value, rounded to the nearest step; the deltas wrap in 8 bits.
        std::uint8_t previous = 0;
        for (std::int16_t v : s.data) {
            // 32767 / 256 rounds to 128, which would turn into -128 as a signed byte without the
            // clamp.
            const long rounded = std::clamp(std::lround(v / 256.0), -128L, 127L);
            const auto current = static_cast<std::uint8_t>(static_cast<std::int8_t>(rounded));
            sink->u8(static_cast<std::uint8_t>(current - previous));
            // Keeping the rounded value, not the source one, stops rounding errors from adding up
            // in the decoded sample.
            previous = current;
        }
        return;
    }
    // Delta coding wraps in 16 bits by design.
    std::uint16_t previous = 0;
    for (std::int16_t v : s.data) {
        const auto current = static_cast<std::uint16_t>(v);
        // From 100 to -100 the delta is 0xFF38; adding it to 0x0064 in 16 bits gives 0xFF9C, which
        // is -100 again.
        sink->u16(static_cast<std::uint16_t>(current - previous));
        previous = current;
    }
}

}  // namespace

// When the check fails, bytes keeps its old content; otherwise that is discarded before the first
// append.
bool writeXm(const XmModule& m, std::vector<std::uint8_t>* bytes, std::string* error) {
    if (!checkModule(m, error)) return false;
    bytes->clear();
    ByteSink sink{bytes};

    sink.text("Extended Module: ", 17);
    sink.text(m.name, 20);
    sink.u8(0x1A);
    sink.text(m.tracker, 20);
    sink.u16(0x0104);
    sink.u32(HeaderSizeField);
    sink.u16(static_cast<unsigned>(m.orders.size()));
    sink.u16(static_cast<unsigned>(m.restartPosition));
    sink.u16(static_cast<unsigned>(m.channels));
    sink.u16(static_cast<unsigned>(m.patterns.size()));
    sink.u16(static_cast<unsigned>(m.instruments.size()));
    sink.u16(1);  // linear frequency table
    sink.u16(static_cast<unsigned>(m.speed));
    sink.u16(static_cast<unsigned>(m.bpm));
    for (std::size_t i = 0; i < 256; ++i) sink.u8(i < m.orders.size() ? m.orders[i] : 0);

    for (const XmPattern& p : m.patterns) {
        // The pattern header's own length: 4 for this field, 1 for the packing type, 2 for rows, 2
        // for the packed size.
        sink.u32(9);
        sink.u8(0);
        sink.u16(static_cast<unsigned>(p.rows));
        // The size precedes the cells but is known only after packing, so a zero holds its place.
        const std::size_t sizeAt = bytes->size();
        sink.u16(0);
        const std::size_t dataStart = bytes->size();
        for (const XmCell& c : p.cells) packCell(&sink, c);
        const std::size_t packed = bytes->size() - dataStart;
        if (packed > 0xFFFF) {
            *error = "a pattern packs to more than 65535 bytes";
            return false;
        }
        sink.patchU16(sizeAt, static_cast<unsigned>(packed));
    }
    for (const XmInstrument& ins : m.instruments) writeInstrument(&sink, ins);
    return true;
}

}  // namespace compose
