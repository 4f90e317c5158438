// SPDX-License-Identifier: MIT
// The timer's ticks on the music as it is heard: the ticks due by the frames heard, and the
// blocks a device pulls, at every rate of the set-up screen.
#include <gtest/gtest.h>

#include <cstdint>

#include "sound/audio_host.h"
#include "sound/setup_screen.h"
#include "sound/tick_pacing.h"

using namespace tolvin;

namespace {

constexpr std::int32_t hundredHertz = 100000;   // the demo's tick, in thousandths of a hertz

TEST(TickPacing, TickNIsDueWhenItsFrameOfTheSongIsHeard) {
    for (const int rate : {48000, 44100, 32000, 22050, 11025, 8000}) {
        SCOPED_TRACE(rate);
        const std::uint64_t songStart = 12345;
        EXPECT_EQ(ticksHeard(0, songStart, rate, hundredHertz), 0u) << "before the song";
        EXPECT_EQ(ticksHeard(songStart, songStart, rate, hundredHertz), 0u);
        for (std::uint64_t n = 1; n <= 3000; ++n) {
            // The first frame of tick n: n * rate / 100, rounded up (110.25 frames a tick at 11025 Hz).
            const std::uint64_t first = (n * static_cast<std::uint64_t>(rate) + 99) / 100;
            ASSERT_EQ(ticksHeard(songStart + first - 1, songStart, rate, hundredHertz), n - 1) << n;
            ASSERT_EQ(ticksHeard(songStart + first, songStart, rate, hundredHertz), n) << n;
        }
        // Ten hours in, still exact to the frame.
        const std::uint64_t hours = 36000ull * static_cast<std::uint64_t>(rate);
        EXPECT_EQ(ticksHeard(songStart + hours, songStart, rate, hundredHertz), 3600000u);
        EXPECT_EQ(ticksHeard(songStart + hours - 1, songStart, rate, hundredHertz), 3599999u);
    }
    // Timer rates that are not whole hertz: 33.333 Hz at 44100 Hz is a tick every 1323.013 frames.
    EXPECT_EQ(ticksHeard(1323, 0, 44100, 33333), 0u);
    EXPECT_EQ(ticksHeard(1324, 0, 44100, 33333), 1u);
    EXPECT_EQ(ticksHeard(44100 * 3 + 44, 0, 44100, 1000000), 3000u) << "1 kHz";
    EXPECT_EQ(ticksHeard(44100 * 3 + 45, 0, 44100, 1000000), 3001u);
}

TEST(BlockFrames, EveryMixingRateOfTheSetUpGetsBlocksOfTenToTwentyMilliseconds) {
    for (const int rate : setupRates) {
        const double ms = 1000.0 * audiohost::blockFrames(rate) / rate;
        EXPECT_GE(ms, 10.0) << rate;
        EXPECT_LT(ms, 20.0) << rate;
    }
}

}  // namespace
