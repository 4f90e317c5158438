// SPDX-License-Identifier: MIT
// The XM writer, read back by libxmp: what goes in must come out, and a module that the
// format cannot hold is refused with a message.
#include <gtest/gtest.h>
#include <xmp.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tools/compose/xm_writer.h"

using namespace compose;

namespace {

// Builds a small module that the writer accepts and that touches many of the format's fields; each
// test below starts from a fresh copy. The first two write it with writeXm, load the bytes through
// LoadedModule and compare libxmp's view with the values set here. The last spoils one value at a
// time and expects writeXm to refuse. The numbers here are therefore tied to the literals in the
// tests, and changing one means changing both.
XmModule smallModule() {
    XmModule m;
    m.name = "writer test";
    m.channels = 2;
    m.speed = 5;
    m.bpm = 140;
    XmPattern p;
    p.rows = 4;
    // Cells run row by row, so a cell sits at row * channels + channel: 4 rows of 2 channels need
    // 8, and cells[6] is row 3 of the first channel.
    p.cells.resize(8);
    p.cells[0] = {49, 1, 0x10 + 40, 0, 0};       // C-4, instrument 1, volume 40
    p.cells[1] = {0, 0, 0, 32, 7};               // the sync effect alone on channel 2
    p.cells[4] = {xmKeyOff, 0, 0, 0, 0};
    p.cells[6] = {61, 1, 0x10 + 64, 0x0F, 150};  // all five fields: packed without a mask
    m.patterns = {p, p};
    // The two patterns are separate copies, so only the second gets the higher note, which tells
    // them apart on reading back.
    m.patterns[1].cells[0].note = 50;
    m.orders = {0, 1, 0};
    m.restartPosition = 1;

    XmInstrument ins;
    ins.name = "saw";
    for (int i = 0; i < 300; ++i) ins.sample.data.push_back(static_cast<std::int16_t>((i % 100) * 655 - 32000));
    // XM stores samples as differences: from 32767 to -32768 is -65535, which is kept in 16 bits
    // as 1.
    ins.sample.data[10] = 32767;  // a jump that wraps the 16-bit delta
    ins.sample.data[11] = -32768;
    // The loop ends exactly on the last frame, 100 + 200 = 300, so one frame more is already too
    // long.
    ins.sample.loopStart = 100;
    ins.sample.loopLength = 200;
    ins.sample.volume = 50;
    ins.sample.finetune = -12;
    ins.sample.panning = 200;
    ins.sample.relativeNote = 24;
    // The sustain point is an index from 0, so 2 names the last of the three points.
    ins.volumeEnvelope = {{{0, 0}, {4, 64}, {20, 32}}, 2};
    ins.fadeout = 0x300;
    m.instruments = {ins};
    return m;
}

// A module read back by libxmp, released on every path.
struct LoadedModule {
    // Declared before loaded because members are initialised in this order and the load needs the
    // context.
    xmp_context context = xmp_create_context();
    bool loaded = false;
    explicit LoadedModule(const std::vector<std::uint8_t>& bytes)
        : loaded(xmp_load_module_from_memory(context, bytes.data(), static_cast<long>(bytes.size())) == 0) {}
    // A failed load leaves no module to release, but the context must be freed either way.
    ~LoadedModule() {
        if (loaded) xmp_release_module(context);
        xmp_free_context(context);
    }
    // A copy would free the same context twice.
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;
    // Call only after a successful load. The pointer refers to data held by the context, so it
    // must not outlive this object.
    const xmp_module* module() const {
        xmp_module_info info;
        xmp_get_module_info(context, &info);
        return info.mod;
    }
};

TEST(XmWriter, LibxmpReadsBackWhatWasWritten) {
    const XmModule m = smallModule();
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(writeXm(m, &bytes, &error)) << error;
    ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + 17), "Extended Module: ");
    EXPECT_EQ(bytes[58] | bytes[59] << 8, 0x0104);

    const LoadedModule loaded(bytes);
    ASSERT_TRUE(loaded.loaded);
    const xmp_module* mod = loaded.module();
    EXPECT_STREQ(mod->name, "writer test");
    EXPECT_EQ(mod->chn, 2);
    ASSERT_GE(mod->pat, 2);  // libxmp may add a blank pattern of its own
    EXPECT_EQ(mod->xxp[0]->rows, 4);
    EXPECT_EQ(mod->xxp[1]->rows, 4);
    EXPECT_EQ(mod->len, 3);
    EXPECT_EQ(mod->rst, 1);
    EXPECT_EQ(mod->spd, 5);
    EXPECT_EQ(mod->bpm, 140);
    EXPECT_EQ(mod->xxo[2], 0);

    // libxmp keeps a pattern as one track index per channel, and each track holds its events by
    // row.
    const xmp_event& first = mod->xxt[mod->xxp[0]->index[0]]->event[0];
    const xmp_event& second = mod->xxt[mod->xxp[1]->index[0]]->event[0];
    const xmp_event& full = mod->xxt[mod->xxp[0]->index[0]]->event[3];
    const xmp_event& off = mod->xxt[mod->xxp[0]->index[0]]->event[2];
    // Notes are compared by distance, not by libxmp's own key numbers: 50 - 49 = 1 here, and 61 -
    // 49 = 12 below.
    EXPECT_EQ(second.note, first.note + 1);
    EXPECT_EQ(full.note, first.note + 12);
    EXPECT_EQ(first.ins, 1);
    EXPECT_EQ(full.fxt, 0x0F);
    EXPECT_EQ(full.fxp, 150);
    EXPECT_EQ(off.note, XMP_KEY_OFF);
    EXPECT_EQ(mod->xxt[mod->xxp[0]->index[1]]->event[0].note, 0);

    ASSERT_EQ(mod->ins, 1);
    const xmp_sample& s = mod->xxs[mod->xxi[0].sub[0].sid];
    // Counted in frames, not bytes: the 16-bit data takes 600 bytes.
    EXPECT_EQ(s.len, 300);
    EXPECT_EQ(s.lps, 100);
    // The loop end is exclusive, start plus length.
    EXPECT_EQ(s.lpe, 300);
    EXPECT_TRUE(s.flg & XMP_SAMPLE_16BIT);
    EXPECT_TRUE(s.flg & XMP_SAMPLE_LOOP);
    const auto* pcm = reinterpret_cast<const std::int16_t*>(s.data);
    // libxmp has already summed the differences, so the frames compare directly with the input.
    for (int i = 0; i < 300; ++i) ASSERT_EQ(pcm[i], m.instruments[0].sample.data[i]) << "frame " << i;
    const xmp_subinstrument& sub = mod->xxi[0].sub[0];
    EXPECT_EQ(sub.vol, 50);
    EXPECT_EQ(sub.pan, 200);
    EXPECT_EQ(sub.xpo, 24);
    EXPECT_EQ(sub.fin, -12);
    const xmp_envelope& env = mod->xxi[0].aei;
    EXPECT_TRUE(env.flg & XMP_ENVELOPE_ON);
    EXPECT_TRUE(env.flg & XMP_ENVELOPE_SUS);
    EXPECT_EQ(env.npt, 3);
    EXPECT_EQ(env.sus, 2);
    // Points lie flat as pairs, so point i starts at data[2 * i].
    EXPECT_EQ(env.data[2], 4);   // second point: tick
    EXPECT_EQ(env.data[3], 64);  // and value
}

// An 8-bit sample: its lengths and loop count bytes, and each value comes back as its top
// byte, rounded (the jump from 32767 to -32768 wraps the 8-bit delta).
TEST(XmWriter, EightBitSamplesKeepTheirLoopAndRoundToTheNearestStep) {
    XmModule m = smallModule();
    XmSample& sample = m.instruments[0].sample;
    sample.eightBit = true;
    sample.data[12] = 383;    // 1.496 steps: 1
    // Cutting towards zero would give -1 here, so this frame tells rounding from truncation.
    sample.data[13] = -385;   // -1.504 steps: -2
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(writeXm(m, &bytes, &error)) << error;

    const LoadedModule loaded(bytes);
    ASSERT_TRUE(loaded.loaded);
    const xmp_module* mod = loaded.module();
    const xmp_sample& s = mod->xxs[mod->xxi[0].sub[0].sid];
    EXPECT_EQ(s.len, 300);
    EXPECT_EQ(s.lps, 100);
    EXPECT_EQ(s.lpe, 300);
    EXPECT_FALSE(s.flg & XMP_SAMPLE_16BIT);
    EXPECT_TRUE(s.flg & XMP_SAMPLE_LOOP);
    const auto* pcm = reinterpret_cast<const std::int8_t*>(s.data);
    for (int i = 0; i < 300; ++i) {
        // 32767 / 256 is 127.996, which rounds to 128 and has to be clamped to 127 to fit a signed
        // byte.
        const long expected = std::clamp(std::lround(sample.data[i] / 256.0), -128L, 127L);
        ASSERT_EQ(pcm[i], expected) << "frame " << i;
    }
    // Literal values check the edge frames independently of the formula above.
    EXPECT_EQ(pcm[10], 127);
    EXPECT_EQ(pcm[11], -128);
    EXPECT_EQ(pcm[12], 1);
    EXPECT_EQ(pcm[13], -2);
}

TEST(XmWriter, RefusesWhatTheFormatCannotHold) {
    // Several cases step just over a limit: a loop ending at 301 of 300 frames, order 2 where only
    // patterns 0 and 1 exist, restart 3 with three orders.
    const std::vector<std::pair<const char*, std::function<void(XmModule*)>>> cases = {
        {"loop past the end", [](XmModule* m) { m->instruments[0].sample.loopLength = 201; }},
        {"envelope not from tick 0", [](XmModule* m) { m->instruments[0].volumeEnvelope.points[0].tick = 1; }},
        {"envelope ticks falling", [](XmModule* m) { m->instruments[0].volumeEnvelope.points[2].tick = 4; }},
        {"sustain beyond the points", [](XmModule* m) { m->instruments[0].volumeEnvelope.sustainPoint = 3; }},
        {"order names a missing pattern", [](XmModule* m) { m->orders[1] = 2; }},
        {"restart outside the orders", [](XmModule* m) { m->restartPosition = 3; }},
        {"cells do not fill the rows", [](XmModule* m) { m->patterns[0].cells.pop_back(); }},
        {"missing instrument", [](XmModule* m) { m->patterns[0].cells[0].instrument = 2; }},
        {"BPM too low", [](XmModule* m) { m->bpm = 31; }},
        {"no orders", [](XmModule* m) { m->orders.clear(); }},
        {"empty sample", [](XmModule* m) { m->instruments[0].sample.data.clear(); }},
    };
    for (const auto& [name, spoil] : cases) {
        // A fresh module each time keeps one case's damage out of the next, so a refusal comes
        // from that case alone.
        XmModule m = smallModule();
        spoil(&m);
        std::vector<std::uint8_t> bytes;
        std::string error;
        EXPECT_FALSE(writeXm(m, &bytes, &error)) << name;
        // The string starts empty, so any text in it came from the writer.
        EXPECT_FALSE(error.empty()) << name;
    }
}

}  // namespace
