// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "effects/plasma.h"
#include "effects/tables.h"

using namespace tolvin;

namespace {

TEST(Plasma, FillsEveryPixelSmoothlyAndMovesWithTime) {
    buildSineTables();
    std::vector<std::uint8_t> frame(321 * 200, 0xEE), later(frame);
    plasmaDraw(frame.data(), 320, 200, 321, 0);   // a pitch wider than the rows: gaps untouched
    plasmaDraw(later.data(), 320, 199, 321, 1);
    int steepest = 0, distinct = 0, moved = 0;
    std::vector<bool> seen(256, false);
    for (int y = 0; y < 199; ++y) {
        EXPECT_EQ(frame[y * 321 + 320], 0xEE) << "the gap after row " << y;
        for (int x = 0; x < 320; ++x) {
            const std::uint8_t here = frame[y * 321 + x];
            if (!seen[here]) {
                seen[here] = true;
                ++distinct;
            }
            if (x > 0) {
                // Around the palette's cycle: 255 and 0 are neighbours.
                const int step = std::abs(here - frame[y * 321 + x - 1]);
                steepest = std::max(steepest, std::min(step, 256 - step));
            }
            moved += here != later[y * 321 + x];
        }
    }
    EXPECT_LE(steepest, 16);          // neighbours a few palette steps apart: no hard edges
    EXPECT_GE(distinct, 200);         // the palette's whole cycle
    EXPECT_GT(moved, 32000);          // the next tick moves most of the screen
    EXPECT_EQ(later[199 * 321], 0xEE);   // a height of 199 leaves the last row alone
    std::vector<std::uint8_t> again(frame.size(), 0xEE);
    plasmaDraw(again.data(), 320, 200, 321, 0);
    EXPECT_EQ(again, frame);
}

// Each pixel's four waves written out, for widths past the 256 columns within which every wave
// repeats, either parity of time and times that wrap.
TEST(Plasma, EveryPixelIsItsFourWaves) {
    buildSineTables();
    const auto wave = [](std::uint32_t angle) { return SineTable[angle & 255]; };
    struct Case {
        std::int32_t width, height, pitch, time;
    } cases[] = {{320, 200, 320, 0}, {320, 200, 320, 77},       {700, 3, 701, 4},
                 {1, 300, 1, -5},    {257, 9, 300, 2147483647}, {513, 2, 513, -2147483647 - 1}};
    for (const Case& c : cases) {
        std::vector<std::uint8_t> frame(std::size_t(c.pitch) * c.height, 0xEE);
        plasmaDraw(frame.data(), c.width, c.height, c.pitch, c.time);
        const auto t = static_cast<std::uint32_t>(c.time);
        for (std::int32_t y = 0; y < c.height; ++y) {
            for (std::int32_t x = 0; x < c.pitch; ++x) {
                const auto u = static_cast<std::uint32_t>(x), v = static_cast<std::uint32_t>(y);
                const std::int32_t sum = wave(u * 2 + t * 3) + wave(v * 3 + t * 2) + wave(u + v + t * 5) +
                                         wave(u * 2 - v * 2 + 64 - t);
                const int expected = x < c.width ? std::uint8_t((sum >> 2) + 128) : 0xEE;
                ASSERT_EQ(frame[std::size_t(y) * c.pitch + x], expected)
                    << x << "," << y << " of " << c.width << " at time " << c.time;
            }
        }
    }
}

}  // namespace
