// SPDX-License-Identifier: MIT
// The parts of the web host that need no browser: its clocks, the samples as Web Audio takes
// them, and the browser's key names.
#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "gfxlib/scanout.h"
#include "hosts/keys/scancodes.h"
#include "hosts/web/key_codes.h"
#include "hosts/web/sample_convert.h"
#include "hosts/web/web_clock.h"

using namespace tolvin;

namespace {

// Checks three parts of the web host by calling them directly with fixed inputs, so no browser and
// no real clock takes part. The clock functions are handed the time in nanoseconds, which lets a
// test step over seconds at once. Sample conversion is fed raw bytes and its floats are compared;
// key names are turned into key numbers, and one of those into scan bytes. The tests share no
// state, but the calls in the tick test all work on one schedule, so their order matters.
constexpr std::int64_t ms = 1000000;

TEST(WebClock, TicksComeOncePerPeriodAndStartAfreshAfterAStall) {
    TickSchedule schedule;
    EXPECT_EQ(tickScheduleDue(&schedule, 0), 0) << "not started";
    // The period is 10 ms and the clock stands at 5 ms, so the first tick falls due at 15 ms and
    // the next ones at 25, 35 and 45 ms.
    tickScheduleStart(&schedule, 10 * ms, 5 * ms);
    EXPECT_EQ(tickScheduleDue(&schedule, 15 * ms - 1), 0);
    EXPECT_EQ(tickScheduleDue(&schedule, 15 * ms), 1);
    EXPECT_EQ(tickScheduleDue(&schedule, 15 * ms), 0) << "each period is due once";
    // A late look catches up with every period that passed.
    EXPECT_EQ(tickScheduleDue(&schedule, 48 * ms), 3);
    // The late look at 48 ms did not shift the grid: the next tick is due at 55 ms, not at 58 ms.
    EXPECT_EQ(tickScheduleDue(&schedule, 55 * ms), 1);
    // More than a second behind (a hidden tab): one tick, and the pace goes on from now.
    EXPECT_EQ(tickScheduleDue(&schedule, 2000 * ms), 1);
    // After the stall the grid has moved. The old one would have a tick at 2005 ms; the new one
    // counts 10 ms from the look at 2000 ms.
    EXPECT_EQ(tickScheduleDue(&schedule, 2010 * ms - 1), 0);
    EXPECT_EQ(tickScheduleDue(&schedule, 2010 * ms), 1);
    tickScheduleStop(&schedule);
    EXPECT_EQ(tickScheduleDue(&schedule, 3000 * ms), 0);
}

TEST(WebClock, RetraceBoundariesLieExactlyOnTheSeventyHertzGrid) {
    EXPECT_EQ(retraceTime(0), 0);
    EXPECT_EQ(retraceTime(70), 1000000000);
    // 1000000000 / 70 is 14285714.28..., so rounding down would give a time still inside retrace
    // 0.
    EXPECT_EQ(retraceTime(1), 14285715) << "rounded up, so a wait until it is never early";
    for (std::int64_t k = 0; k < 2000; ++k) {
        const std::int64_t at = retraceTime(k);
        ASSERT_EQ(retraceIndex(at), k);
        // One nanosecond before a boundary belongs to the retrace before it. For k = 0 that time
        // is -1, and the index stays at 0.
        ASSERT_EQ(retraceIndex(at - 1), k - (k > 0 ? 1 : 0));
    }
}

// Lays the samples out as raw bytes in the machine's own byte order, two bytes for each, which is
// the form the converter reads 16-bit input in.
std::vector<std::uint8_t> bytesOf16(std::initializer_list<std::int16_t> samples) {
    std::vector<std::uint8_t> bytes(samples.size() * 2);
    std::size_t at = 0;
    for (const std::int16_t sample : samples) {
        std::memcpy(bytes.data() + at, &sample, 2);
        at += 2;
    }
    return bytes;
}

TEST(SampleConvert, EveryModeBecomesTwoChannelsOfFloats) {
    float left[3];
    float right[3];
    const std::vector<std::uint8_t> stereo16 = bytesOf16({-32768, 32767, 0, 16384});
    // The count is in frames, not samples: four values make two stereo frames, left before right.
    // The braces give rate, channels and bits.
    samplesToStereoFloat(stereo16.data(), 2, {44100, 2, 16}, left, right);
    EXPECT_FLOAT_EQ(left[0], -1.0f);
    // 16-bit samples are divided by 32768, so -32768 reaches -1 exactly while the highest sample
    // stays just short of 1.
    EXPECT_FLOAT_EQ(right[0], 32767.0f / 32768.0f);
    EXPECT_FLOAT_EQ(left[1], 0.0f);
    EXPECT_FLOAT_EQ(right[1], 0.5f);

    const std::vector<std::uint8_t> mono16 = bytesOf16({-16384, 8192, 0});
    samplesToStereoFloat(mono16.data(), 3, {22050, 1, 16}, left, right);
    EXPECT_FLOAT_EQ(left[0], -0.5f);
    EXPECT_FLOAT_EQ(left[1], 0.25f);
    EXPECT_EQ(std::vector<float>(left, left + 3), std::vector<float>(right, right + 3)) << "mono on both sides";

    const std::uint8_t mono8[] = {0x80, 0x00, 0xFF};
    samplesToStereoFloat(mono8, 3, {11025, 1, 8}, left, right);
    EXPECT_FLOAT_EQ(left[0], 0.0f) << "8-bit samples are unsigned around 128";
    EXPECT_FLOAT_EQ(left[1], -1.0f);
    EXPECT_FLOAT_EQ(right[2], 127.0f / 128.0f);

    // One frame: 0x40 is 64, and (64 - 128) / 128 is -0.5; 0xC0 is 192 and gives 0.5.
    const std::uint8_t stereo8[] = {0x40, 0xC0};
    samplesToStereoFloat(stereo8, 1, {48000, 2, 8}, left, right);
    EXPECT_FLOAT_EQ(left[0], -0.5f);
    EXPECT_FLOAT_EQ(right[0], 0.5f);
}

// The browser's names give the numbers SDL2 gives the same keys, so both hosts send the same
// set-1 bytes.
TEST(WebKeyCodes, BrowserKeyNamesMeetTheDesktopKeyNumbers) {
    const struct {
        const char* code;
        SDL_Scancode key;
    } cases[] = {
        {"Escape", SDL_SCANCODE_ESCAPE}, {"KeyA", SDL_SCANCODE_A}, {"KeyZ", SDL_SCANCODE_Z},
        {"Digit1", SDL_SCANCODE_1}, {"Digit0", SDL_SCANCODE_0}, {"Enter", SDL_SCANCODE_RETURN},
        {"Space", SDL_SCANCODE_SPACE}, {"Backquote", SDL_SCANCODE_GRAVE},
        {"Backslash", SDL_SCANCODE_BACKSLASH}, {"IntlBackslash", SDL_SCANCODE_NONUSBACKSLASH},
        {"F1", SDL_SCANCODE_F1}, {"F11", SDL_SCANCODE_F11}, {"F24", SDL_SCANCODE_F24},
        {"PrintScreen", SDL_SCANCODE_PRINTSCREEN}, {"Pause", SDL_SCANCODE_PAUSE},
        {"ArrowUp", SDL_SCANCODE_UP}, {"ArrowLeft", SDL_SCANCODE_LEFT}, {"PageDown", SDL_SCANCODE_PAGEDOWN},
        {"NumLock", SDL_SCANCODE_NUMLOCKCLEAR}, {"NumpadEnter", SDL_SCANCODE_KP_ENTER},
        {"Numpad0", SDL_SCANCODE_KP_0}, {"NumpadDecimal", SDL_SCANCODE_KP_PERIOD},
        {"NumpadEqual", SDL_SCANCODE_KP_EQUALS}, {"ContextMenu", SDL_SCANCODE_APPLICATION},
        {"IntlRo", SDL_SCANCODE_INTERNATIONAL1}, {"IntlYen", SDL_SCANCODE_INTERNATIONAL3},
        {"ControlLeft", SDL_SCANCODE_LCTRL}, {"ShiftRight", SDL_SCANCODE_RSHIFT},
        {"AltRight", SDL_SCANCODE_RALT}, {"MetaLeft", SDL_SCANCODE_LGUI}, {"OSRight", SDL_SCANCODE_RGUI},
        {"AudioVolumeMute", SDL_SCANCODE_MUTE}, {"MediaPlayPause", SDL_SCANCODE_AUDIOPLAY},
        {"MediaTrackNext", SDL_SCANCODE_AUDIONEXT}, {"BrowserBack", SDL_SCANCODE_AC_BACK},
        {"BrowserFavorites", SDL_SCANCODE_AC_BOOKMARKS}, {"LaunchApp2", SDL_SCANCODE_CALCULATOR},
        {"Sleep", SDL_SCANCODE_SLEEP},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(usageForKeyCode(c.code), static_cast<int>(c.key)) << c.code;
    }
    // Names must match exactly: a small first letter or a trailing space makes a name unknown. The
    // answer is then 0, which is also SDL's number for an unknown key.
    for (const char* unknown : {"", "Fn", "FnLock", "Lang1", "keya", "Escape "}) {
        EXPECT_EQ(usageForKeyCode(unknown), 0) << '"' << unknown << '"';
    }
    EXPECT_EQ(usageForKeyCode(nullptr), 0);

    std::uint8_t bytes[maxScanBytes];
    // The false asks for the release: the key's set-1 code 0x50 with the top bit set is 0xD0,
    // after the 0xE0 prefix of the extended keys.
    ASSERT_EQ(scanCodeBytes(usageForKeyCode("ArrowDown"), false, bytes), 2);
    EXPECT_EQ(bytes[0], 0xE0);
    EXPECT_EQ(bytes[1], 0xD0);
}

}  // namespace
