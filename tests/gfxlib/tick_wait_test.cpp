// SPDX-License-Identifier: MIT
// The frame loop's wait, on the recorder's clock: it returns the ticks that passed, and at once
// when nothing could ever move the tick.
#include <gtest/gtest.h>

#include <string>

#include "gfxlib/host.h"
#include "gfxlib/ticks.h"
#include "hosts/recorder/recorder.h"
#include "sound/sound.h"
#include "sound/sound_error_codes.h"

using namespace tolvin;

namespace {

struct TickWait : ::testing::Test {
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(recorderStart(RecorderOptions{}, &error)) << error;
    }
    void TearDown() override {
        stopTickTimer();
        recorderReset();
    }
};

TEST_F(TickWait, ReturnsTheTicksThatPassedAndAtOnceWithoutATimer) {
    std::int32_t last = TickCount.load();
    EXPECT_EQ(waitForTicks(&last), 0);          // no timer: it would never end
    EXPECT_EQ(last, TickCount.load());
    ASSERT_EQ(startTickTimer(), 0);
    EXPECT_TRUE(host::timerRunning());
    last = TickCount.load();
    const std::int32_t before = last;
    EXPECT_GE(waitForTicks(&last), 1);
    EXPECT_EQ(last, TickCount.load());
    EXPECT_GT(last, before);
    stopTickTimer();
    EXPECT_FALSE(host::timerRunning());
    EXPECT_FALSE(host::quitRequested());       // the recorder's signals end it themselves
}

// The tick timer and the sound system's timer are one timer of the host's: the second says so.
TEST_F(TickWait, TheSoundSystemsTimerNamesTheTickTimerThatRuns) {
    ASSERT_EQ(startTickTimer(), 0);
    EXPECT_EQ(soundSetTimer(100000, 0, advanceTickCount, nullptr, nullptr), 0);
    EXPECT_EQ(soundLastError(), soundErrTimerRunning);
}

}  // namespace
