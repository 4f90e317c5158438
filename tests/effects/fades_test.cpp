// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "effects/fades.h"
#include "gfxlib/host.h"
#include "gfxlib/keyboard.h"
#include "gfxlib/palette.h"
#include "gfxlib/ticks.h"
#include "hosts/recorder/recorder.h"

using namespace tolvin;

namespace {

using Dac = std::array<std::uint8_t, 768>;

// The 100 Hz timer on the recorder's virtual clock: it ticks only while a fade waits, so each
// tick sees the DAC as the step before it left it.
std::vector<Dac> dacAtTicks;
std::int32_t escAtTick = -1;

void tickAndLook() {
    TickCount.fetch_add(1);
    Dac dac;
    std::copy(dacTable, dacTable + 768, dac.begin());
    dacAtTicks.push_back(dac);
    if (TickCount.load() == escAtTick) keyboardInterrupt(scanEsc);
}

struct Fades : ::testing::Test {
    void SetUp() override {
        recorderReset();
        TickCount.store(0);
        lastScanCode.store(0);
        dacAtTicks.clear();
        escAtTick = -1;
        ASSERT_TRUE(host::startTimer(10'000'000, tickAndLook));
    }
    void TearDown() override {
        host::stopTimer();
        lastScanCode.store(0);
        setFadeEscape(nullptr);
    }

    // Runs a fade; returns the steps it wrote (256 DAC writes each) and the ticks it took.
    template <class Fade>
    std::pair<int, int> run(Fade fade, const Palette& target, std::uint8_t delay) {
        const std::uint32_t writesBefore = dacGeneration();
        const std::int32_t ticksBefore = TickCount.load();
        fade(&target, delay);
        return {int((dacGeneration() - writesBefore) / 256), TickCount.load() - ticksBefore};
    }
};

Palette uniform(std::uint8_t value) {
    Palette palette;
    for (std::uint8_t& component : palette.rgb) component = value;
    return palette;
}

// Entry n holds (n / 4, n / 8, 63 - n / 4) plus one entry with the named example colour.
Palette ramp() {
    Palette palette;
    for (int n = 0; n < 256; ++n) {
        palette.rgb[3 * n] = std::uint8_t(n / 4);
        palette.rgb[3 * n + 1] = std::uint8_t(n / 8);
        palette.rgb[3 * n + 2] = std::uint8_t(63 - n / 4);
    }
    palette.rgb[3 * 7] = 10;
    palette.rgb[3 * 7 + 1] = 40;
    palette.rgb[3 * 7 + 2] = 63;
    return palette;
}

bool dacHolds(const Palette& target) {
    return std::equal(target.rgb, target.rgb + 768, dacTable);
}

TEST_F(Fades, StepsAndTicksFollowTheFarthestComponent) {
    struct Case {
        const char* what;
        bool fromWhite;
        Palette target;
        std::uint8_t delay;
        int steps;
    } cases[] = {
        {"black from black", false, uniform(0), 3, 1},
        {"up to 63 from black", false, ramp(), 4, 64},
        {"up to 20 from black", false, uniform(20), 2, 21},
        {"down to 0 from white", true, ramp(), 1, 64},
        {"white from white", true, uniform(63), 5, 1},
        {"down to 50 from white", true, uniform(50), 1, 14},
    };
    for (const Case& c : cases) {
        const auto [steps, ticks] = c.fromWhite ? run(fadeFromWhite, c.target, c.delay)
                                                : run(fadeFromBlack, c.target, c.delay);
        EXPECT_EQ(steps, c.steps) << c.what;
        EXPECT_EQ(ticks, c.steps * c.delay) << c.what;   // the last step waits too
        EXPECT_TRUE(dacHolds(c.target)) << c.what;
    }
}

TEST_F(Fades, FullFadeFromBlackAtTheTimelinesDelayTakes256Ticks) {
    const std::uint64_t start = recorderNanoseconds();
    EXPECT_EQ(run(fadeFromBlack, ramp(), 4), std::pair(64, 256));
    EXPECT_EQ(recorderNanoseconds() - start, 2'560'000'000u);
}

TEST_F(Fades, ComponentsRiseOneUnitPerStepDarkFirst) {
    run(fadeFromBlack, ramp(), 1);
    ASSERT_EQ(dacAtTicks.size(), 64u);
    const auto entry7 = [&](int step) {   // the DAC after this many steps
        const Dac& dac = dacAtTicks[step - 1];
        return std::array<int, 3>{dac[21], dac[22], dac[23]};
    };
    EXPECT_EQ(entry7(1), (std::array{1, 1, 1}));
    EXPECT_EQ(entry7(10), (std::array{10, 10, 10}));
    EXPECT_EQ(entry7(11), (std::array{10, 11, 11}));
    EXPECT_EQ(entry7(40), (std::array{10, 40, 40}));
    EXPECT_EQ(entry7(62), (std::array{10, 40, 62}));
    EXPECT_EQ(entry7(63), (std::array{10, 40, 63}));
    EXPECT_EQ(dacAtTicks[63], dacAtTicks[62]);   // the 64th step changes nothing
}

TEST_F(Fades, FromWhiteComponentsFallOneUnitPerStep) {
    run(fadeFromWhite, ramp(), 1);
    const Dac& afterOne = dacAtTicks[0];
    EXPECT_EQ(afterOne[0], 62);   // entry 0: red 0, green 0, blue 63
    EXPECT_EQ(afterOne[1], 62);
    EXPECT_EQ(afterOne[2], 63);
    EXPECT_EQ(dacAtTicks[39][3 * 7], 23);   // red of (10, 40, 63) after 40 steps
    EXPECT_EQ(dacAtTicks[52][3 * 7], 10);
}

TEST_F(Fades, DelayZeroNeverLooksAtEsc) {
    lastScanCode.store(scanEsc);
    EXPECT_EQ(run(fadeFromBlack, ramp(), 0), std::pair(64, 0));
    EXPECT_EQ(run(fadeFromWhite, uniform(30), 0), std::pair(34, 0));
    EXPECT_TRUE(dacHolds(uniform(30)));
}

// Esc pressed at tick 5 is seen in the wait after step 6 (the wait after step 5 ends on that
// very tick); the program's escape routine runs there, with the DAC as step 6 left it.
void printEntry7AtExit() {
    std::fprintf(stderr, "entry 7 at exit: %d %d %d\n", dacTable[21], dacTable[22], dacTable[23]);
}

TEST_F(Fades, EscCallsTheEscapeRoutineInTheNextWait) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit(printEntry7AtExit);
            setFadeEscape([] { std::exit(0); });
            escAtTick = 5;
            static const Palette target = ramp();
            fadeFromBlack(&target, 1);
            std::fprintf(stderr, "the fade returned\n");
            std::exit(99);
        },
        [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; },
        "entry 7 at exit: 6 6 6");
}

// Without an escape routine (a library user's program that tests Esc itself), Esc ends the
// fade at the same wait and the fade returns; an escape routine that comes back does the same.
TEST_F(Fades, EscStopsTheFadeWhenNoRoutineLeavesTheProgram) {
    static int escapes = 0;
    for (const bool withRoutine : {false, true}) {
        TearDown();
        SetUp();
        escapes = 0;
        setFadeEscape(withRoutine ? +[] { ++escapes; } : nullptr);
        escAtTick = 5;
        EXPECT_EQ(run(fadeFromBlack, ramp(), 1), std::pair(6, 5)) << withRoutine;
        EXPECT_EQ(dacTable[21], 6) << withRoutine;
        EXPECT_EQ(escapes, withRoutine ? 1 : 0);
    }
}

}  // namespace
