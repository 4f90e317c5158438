// SPDX-License-Identifier: MIT
// The arrangement follows the cue sheet wherever its times move, and refuses a sheet it
// cannot meet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tools/compose/arrangement.h"

using namespace compose;

namespace {

// Plays the module's order table row by row, with its tempo changes, and returns the time
// at which every order position starts. Players mix whole samples per tick: at 44100 Hz a
// tick lasts floor(44100 * 2.5 / BPM) samples.
std::vector<double> positionStarts(const XmModule& m) {
    std::vector<double> starts;
    double t = 0;
    int bpm = m.bpm;
    for (std::uint8_t order : m.orders) {
        starts.push_back(t);
        const XmPattern& p = m.patterns[order];
        for (int row = 0; row < p.rows; ++row) {
            for (int ch = 0; ch < m.channels; ++ch) {
                const XmCell& c = p.cells[row * m.channels + ch];
                if (c.effect == xmEffectTempo && c.param >= 0x20) bpm = c.param;
            }
            t += m.speed * std::floor(44100 * 2.5 / bpm) / 44100;
        }
    }
    starts.push_back(t);
    return starts;
}

void expectSongMeets(const CuePlan& plan) {
    ComposedSong song;
    std::string error;
    ASSERT_TRUE(composeSong(plan, &song, &error)) << error;
    const XmModule& m = song.module;
    const std::vector<double> starts = positionStarts(m);

    // Marks: on the first row of a pattern, on channel 0 alone, in order, inside the tick of their cues.
    std::vector<int> values;
    for (std::size_t pos = 0; pos < m.orders.size(); ++pos) {
        const XmPattern& p = m.patterns[m.orders[pos]];
        for (int row = 0; row < p.rows; ++row)
            for (int ch = 0; ch < m.channels; ++ch) {
                const XmCell& c = p.cells[row * m.channels + ch];
                if (ch == 0) {
                    EXPECT_EQ(c.note, 0) << "the mark channel plays a note";
                }
                if (c.effect != xmEffectSync) continue;
                EXPECT_EQ(ch, 0);
                EXPECT_EQ(row, 0) << "mark " << int(c.param) << " does not open a phrase";
                EXPECT_LT(static_cast<int>(pos), m.restartPosition) << "a loop would repeat mark " << int(c.param);
                const std::size_t i = values.size();
                values.push_back(c.param);
                if (i < plan.cues.size()) {
                    EXPECT_NEAR(starts[pos], plan.cues[i].seconds, markTolerance) << "mark " << int(c.param);
                }
            }
    }
    std::vector<int> expected;
    for (const Cue& cue : plan.cues) expected.push_back(cue.syncValue);
    EXPECT_EQ(values, expected);
    EXPECT_GE(starts.back(), plan.cues.back().seconds + plan.outroSeconds - 2.0);

    // Every moment without a mark opens a pattern within the tolerance, on a downbeat: new
    // notes on at least two instruments in that row.
    for (const SceneCue& cue : plan.scenes) {
        SCOPED_TRACE(cue.what);
        const auto nearest = std::min_element(starts.begin(), starts.end() - 1, [&](double a, double b) {
            return std::abs(a - cue.seconds) < std::abs(b - cue.seconds);
        });
        EXPECT_NEAR(*nearest, cue.seconds, phraseTolerance);
        const XmPattern& p = m.patterns[m.orders[nearest - starts.begin()]];
        int voices = 0;
        for (int ch = 2; ch < m.channels; ++ch) {
            const std::uint8_t note = p.cells[ch].note;
            if (note != 0 && note != xmKeyOff) ++voices;
        }
        EXPECT_GE(voices, 2) << "no downbeat at " << *nearest << " s";
    }
}

TEST(Arrangement, MeetsTheCueSheet) { expectSongMeets(cueSheetPlan()); }

TEST(Arrangement, FollowsMovedCues) {
    CuePlan earlier = cueSheetPlan();
    const double moved[] = {1.62, 2.4, 3.3, 5.2, 7.9, 39.7, 155.3, 158.1, 253.4, 259.9};
    for (std::size_t i = 0; i < earlier.cues.size(); ++i) earlier.cues[i].seconds = moved[i];
    expectSongMeets(earlier);

    CuePlan later = cueSheetPlan();
    for (Cue& cue : later.cues) cue.seconds = cue.seconds * 1.04 + 0.3;
    for (SceneCue& scene : later.scenes) scene.seconds = scene.seconds * 1.04 + 0.3;
    later.outroSeconds = 45;
    expectSongMeets(later);
}

TEST(Arrangement, RefusesASheetItCannotMeet) {
    const std::vector<std::pair<const char*, std::function<void(CuePlan*)>>> cases = {
        {"times falling", [](CuePlan* p) { p->cues[3].seconds = 2.0; }},
        {"a mark at the very start", [](CuePlan* p) { p->cues[0].seconds = 0.0; }},
        {"a value changed", [](CuePlan* p) { p->cues[6].syncValue = 33; }},
        {"a mark missing", [](CuePlan* p) { p->cues.pop_back(); }},
        {"marks too close", [](CuePlan* p) { p->cues[2].seconds = p->cues[1].seconds + 0.05; }},
        {"a moment after the last mark", [](CuePlan* p) { p->scenes.back().seconds = 270.0; }},
        {"a moment missing", [](CuePlan* p) { p->scenes.pop_back(); }},
        {"outro too short", [](CuePlan* p) { p->outroSeconds = 5.0; }},
    };
    for (const auto& [name, spoil] : cases) {
        CuePlan plan = cueSheetPlan();
        spoil(&plan);
        ComposedSong song;
        std::string error;
        EXPECT_FALSE(composeSong(plan, &song, &error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
}

}  // namespace
