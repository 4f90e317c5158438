// SPDX-License-Identifier: MIT
// The real-time display's rules: which picture each retrace takes from the program, and which
// retrace each refresh of a display shows, run against simulated displays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "hosts/sdl/refresh_pacing.h"
#include "hosts/display/retrace_latch.h"

using namespace tolvin;

namespace {

constexpr std::int64_t ms = 1000000;

// A program's events in order, one letter each: 'b' a retrace boundary passes, 's' showFrame
// puts up the next frame, 'p' the palette changes, 'w' the program waits, '<' the grid steps
// back a boundary (a grid following the display). Returns the pictures taken, as
// "boundary:frame/palette" each.
std::string takenPictures(const char* events) {
    RetraceLatch latch;
    std::int64_t boundary = 0;
    int frame = 0;
    std::uint32_t palette = 0;
    std::string taken;
    for (const char* e = events; *e; ++e) {
        switch (*e) {
        case 'b': ++boundary; break;
        case '<': --boundary; break;
        case 's': ++frame; latchFrameShown(&latch); break;
        case 'p': ++palette; break;
        case 'w':
            if (latchAtWait(&latch, boundary, palette)) {
                // Piece by piece: GCC 12 at -O3 takes a chain of + on strings for overlapping copies.
                if (!taken.empty()) taken += ' ';
                taken += std::to_string(boundary);
                taken += ':';
                taken += std::to_string(frame);
                taken += '/';
                taken += std::to_string(palette);
            }
            break;
        default: ADD_FAILURE() << "unknown event " << *e;
        }
    }
    return taken;
}

// " 1x600 2x1498": how many frames were held how many refreshes, for a failure's message. Piece by
// piece: GCC 12 at -O3 takes a chain of + on strings for overlapping copies.
std::string holdsTable(const std::map<int, int>& holds) {
    std::string table;
    for (const auto& [refreshes, frames] : holds) {
        table += ' ';
        table += std::to_string(refreshes);
        table += 'x';
        table += std::to_string(frames);
    }
    return table;
}

TEST(RetraceLatch, AFrameAndItsPaletteGoOutInOneRetrace) {
    struct Case {
        const char* what;
        const char* events;
        const char* taken;
    };
    const Case cases[] = {
        // The cuts: the scene clears, shows and sets its palette; the old palette never meets
        // the new frame (no "1:1/0").
        {"show, then palette", "w" "b" "sp" "w", "0:0/0 1:1/1"},
        {"palette, then show", "w" "b" "ps" "w", "0:0/0 1:1/1"},
        {"show alone, palette a retrace later", "w" "b" "s" "w" "b" "p" "w", "0:0/0 1:1/0 2:1/1"},
        // A retrace's picture is decided at the first wait after it; what follows within the
        // retrace (a fade's step on a tick) is the next one's.
        {"change after the first wait", "w" "b" "s" "w" "p" "w" "w" "b" "w", "0:0/0 1:1/0 2:1/1"},
        {"nothing new takes nothing", "w" "b" "w" "b" "w", "0:0/0"},
        // A program busy across boundaries: one picture, at the boundary where it waits.
        {"busy across boundaries", "w" "b" "sp" "bb" "w", "0:0/0 3:1/1"},
        {"the grid steps back", "w" "b" "sp" "w" "<" "p" "w" "b" "w", "0:0/0 1:1/1"},
    };
    for (const Case& c : cases) EXPECT_EQ(takenPictures(c.events), c.taken) << c.what;
}

TEST(RetracePacing, GridTimesAndIndicesAgree) {
    const RetraceGrid grids[] = {{}, {123456789, 1e9 / 70.086, -40}, {5, 1e9 / 59.94, 1000}};
    for (const RetraceGrid& grid : grids) {
        for (std::int64_t k = grid.baseIndex - 50; k < grid.baseIndex + 5000; ++k) {
            const std::int64_t t = gridTime(grid, k);
            ASSERT_EQ(gridIndex(grid, t), k);
            ASSERT_EQ(gridIndex(grid, t - 1), k - 1);
        }
    }
}

// The holds of the demo's 35 frames per second (a new frame at every other retrace) on a
// display at hz for a minute: how many frames were held for how many refreshes.
std::map<int, int> frameHolds(double hz, bool locked, std::int64_t phase) {
    const double period = 1e9 / hz;
    const RefreshClock clock{phase, 0, period};
    const RetraceGrid grid = locked ? lockedGrid(clock, 7) : RetraceGrid{};
    std::map<std::int64_t, int> refreshesOfFrame;
    for (std::int64_t j = 1; j < static_cast<std::int64_t>(60 * hz); ++j) {
        const std::int64_t retrace = retraceShownAt(grid, refreshTime(clock, j));
        if (retrace >= 0) ++refreshesOfFrame[retrace / 2];
    }
    std::map<int, int> holds;
    const std::int64_t first = refreshesOfFrame.begin()->first;
    const std::int64_t last = refreshesOfFrame.rbegin()->first;
    for (std::int64_t frame = first + 1; frame < last; ++frame) {
        const auto found = refreshesOfFrame.find(frame);
        ++holds[found == refreshesOfFrame.end() ? 0 : found->second];   // 0: the frame was skipped
    }
    return holds;
}

TEST(RetracePacing, FramesAreHeldAsEvenlyAsEachRefreshRateAllows) {
    struct Case {
        double hz;
        bool locked;
        int shortest;   // refreshes a frame is held
        int longest;
    };
    const Case cases[] = {
        {60, false, 1, 2},     {70, true, 2, 2},   {70.086, true, 2, 2}, {70.086, false, 2, 3},
        {75, false, 2, 3},     {120, false, 3, 4}, {144, false, 4, 5},   {59.94, false, 1, 2},
    };
    for (const Case& c : cases) {
        for (const std::int64_t phase : {std::int64_t{0}, 3 * ms + 1, 9 * ms + 7, 13 * ms}) {
            const std::map<int, int> holds = frameHolds(c.hz, c.locked, phase);
            const std::string table = holdsTable(holds);
            EXPECT_EQ(holds.begin()->first, c.shortest) << c.hz << " Hz, phase " << phase << ":" << table;
            EXPECT_EQ(holds.rbegin()->first, c.longest) << c.hz << " Hz, phase " << phase << ":" << table;
            if (phase == 0) {
                std::printf("%7.3f Hz %-8s frames held (refreshes x frames):%s\n", c.hz,
                            c.locked ? "locked" : "free", table.c_str());
            }
        }
    }
}

// The host issues each present presentMarginNs before its refresh, with the pictures taken by
// then: a program that takes a retrace's picture up to latchAllowanceNs after its boundary,
// from a retrace wait that came back up to presentMarginNs late, still gets every picture to
// the refresh the rule gives it.
TEST(RetracePacing, PicturesTakenLateWithinTheAllowanceMakeTheirRefresh) {
    std::mt19937 random(7);
    std::uniform_int_distribution<std::int64_t> lateness(0, presentMarginNs + latchAllowanceNs);
    for (const double hz : {60.0, 70.0, 75.0, 120.0, 144.0}) {
        const RefreshClock clock{2 * ms + 345, 0, 1e9 / hz};
        const RetraceGrid grid = hz == 70.0 ? lockedGrid(clock, 0) : RetraceGrid{};
        std::vector<std::int64_t> takenAt;   // by boundary
        for (std::int64_t k = 0; k < 70 * 30; ++k) takenAt.push_back(gridTime(grid, k) + lateness(random));
        for (std::int64_t j = 2; j < static_cast<std::int64_t>(25 * hz); ++j) {
            const std::int64_t refresh = refreshTime(clock, j);
            const std::int64_t issued = refresh - presentMarginNs;
            const std::int64_t shown = retraceShownAt(grid, refresh);
            ASSERT_GE(shown, 0);
            ASSERT_LE(takenAt[static_cast<std::size_t>(shown)], issued) << hz << " Hz, refresh " << j;
        }
    }
}

// The real host's rules run together over a simulated machine: a display refreshing every
// period from phase on, whose presents block until the refresh after them; a program at 35
// frames per second (two retrace waits, then the next frame shown); sleeps that overshoot a
// little. Returns how many frames were held for how many refreshes after the first two seconds.
std::map<int, int> simulatedHolds(double hz, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::int64_t> overshoot(0, 100000);
    std::uniform_int_distribution<std::int64_t> work(0, 300000);
    const double period = 1e9 / hz;
    const std::int64_t phase = 3 * ms + 123;
    auto vblankAfter = [&](std::int64_t t) {
        return static_cast<std::int64_t>(std::ceil(static_cast<double>(t - phase) / period));
    };
    auto vblankTime = [&](std::int64_t j) { return phase + static_cast<std::int64_t>(std::llround(j * period)); };

    std::int64_t now = 100 * ms;
    DisplayPacing pacing;
    // What the probe would have found: a refresh a little off, a period 0.1 % off.
    pacingFollow(&pacing, period * 1.001, vblankTime(vblankAfter(now)) + 300000, now);
    RetraceLatch latch;
    int frame = 0;                              // on the program's screen
    std::map<std::int64_t, int> taken;          // boundary -> frame
    std::int64_t shownBoundary = -1;
    std::map<std::int64_t, int> fromVblank;     // vblank -> frame presented for it

    auto waitRetrace = [&] {
        const std::int64_t boundary = gridIndex(pacing.grid, now);
        if (latchAtWait(&latch, boundary, 0)) taken[boundary] = frame;
        const std::int64_t next = boundary + 1;
        for (;;) {
            const std::int64_t target = gridTime(pacing.grid, next);
            if (now >= target) break;
            const std::int64_t due = pacingDue(&pacing, now);
            if (due >= 0) {
                auto picture = taken.upper_bound(retraceShownAt(pacing.grid, due));
                if (picture != taken.begin() && (--picture)->first != shownBoundary) {
                    shownBoundary = picture->first;
                    const std::int64_t j = vblankAfter(now + 200000);   // after the upload
                    fromVblank[j] = picture->second;
                    const std::int64_t issued = now;
                    now = vblankTime(j) + overshoot(random);
                    pacingPresented(&pacing, issued, now);
                }
            }
            now = std::max(now, std::min(gridTime(pacing.grid, next), pacingNextIssue(pacing, now)) + overshoot(random));
        }
    };
    while (now < 40'000 * ms) {
        waitRetrace();
        waitRetrace();
        ++frame;
        latchFrameShown(&latch);
        now += work(random);
    }
    // The frame on the display at each refresh, and how long each was held.
    std::map<int, int> refreshesOfFrame;
    int onScreen = -1;
    const std::int64_t first = vblankAfter(2'000 * ms);
    for (std::int64_t j = fromVblank.begin()->first; j < fromVblank.rbegin()->first; ++j) {
        if (const auto found = fromVblank.find(j); found != fromVblank.end()) onScreen = found->second;
        if (j >= first) ++refreshesOfFrame[onScreen];
    }
    std::map<int, int> holds;
    for (int f = refreshesOfFrame.begin()->first + 1; f < refreshesOfFrame.rbegin()->first; ++f) {
        const auto found = refreshesOfFrame.find(f);
        ++holds[found == refreshesOfFrame.end() ? 0 : found->second];
    }
    return holds;
}

TEST(RetracePacing, TheHostsRulesTogetherHoldFramesEvenlyOnASimulatedDisplay) {
    struct Case {
        double hz;
        int shortest;
        int longest;
    };
    const Case cases[] = {{60, 1, 2}, {59.94, 1, 2}, {70, 2, 2}, {70.086, 2, 2}, {75, 2, 3}, {120, 3, 4}, {144, 4, 5}};
    for (const Case& c : cases) {
        for (const std::uint32_t seed : {1u, 2u}) {
            const std::map<int, int> holds = simulatedHolds(c.hz, seed);
            const std::string table = holdsTable(holds);
            EXPECT_EQ(holds.begin()->first, c.shortest) << c.hz << " Hz:" << table;
            EXPECT_EQ(holds.rbegin()->first, c.longest) << c.hz << " Hz:" << table;
            if (seed == 1) std::printf("%7.3f Hz simulated host, frames held (refreshes x frames):%s\n", c.hz, table.c_str());
        }
    }
}

TEST(RefreshClock, FollowsTheDisplayFromTheTimesPresentsComeBack) {
    std::mt19937 random(11);
    std::uniform_int_distribution<std::int64_t> wakeUp(0, 300000);
    for (const double hz : {59.94, 60.0, 70.086, 74.97, 143.9}) {
        const double truePeriod = 1e9 / hz;
        const std::int64_t truePhase = 5 * ms;
        // The probe's guess: a refresh a little off, a period 0.3 % off.
        RefreshClock clock{truePhase + 400000, 0, truePeriod * 1.003};
        double worst = 0;
        for (std::int64_t j = 1; j < static_cast<std::int64_t>(20 * hz); ++j) {
            const std::int64_t refresh = truePhase + static_cast<std::int64_t>(static_cast<double>(j) * truePeriod);
            // Before presenting for refresh j, the host predicts it.
            if (j > 3 * hz) {
                const std::int64_t predicted = refreshTime(clock, nextRefreshNumber(clock, refresh - 3 * ms));
                worst = std::max(worst, std::abs(static_cast<double>(predicted - refresh)));
            }
            // A present at every other refresh, coming back a little after it; now and then
            // the process wakes up late.
            if (j % 2 == 0) {
                const std::int64_t late = j % 97 == 0 ? 4 * ms : wakeUp(random);
                refreshClockObserve(&clock, refresh + late);
            }
        }
        EXPECT_LT(worst, 0.5 * ms) << hz << " Hz";
        // From 0.3 % off to within 2 us a refresh, which the phase takes up at every present.
        EXPECT_NEAR(clock.periodNs, truePeriod, 2000) << hz << " Hz";
    }
}

TEST(RefreshClock, APresentWaitsForTheDisplayOrItDoesNot) {
    const std::int64_t vsync60[] = {0, 16666667, 33333333, 50000000};
    EXPECT_NEAR(probedRefreshPeriod(vsync60, 4, 60), 16666667, 1);
    EXPECT_EQ(probedRefreshPeriod(vsync60, 4, 0), 0) << "a display that reports no refresh rate";
    const std::int64_t vsync144[] = {100, 6944544, 13888988, 20833433};
    EXPECT_NEAR(probedRefreshPeriod(vsync144, 4, 144), 6944444, 1);
    const std::int64_t noWait[] = {0, 300000, 700000, 900000};
    EXPECT_EQ(probedRefreshPeriod(noWait, 4, 60), 0) << "presents that wait for nothing";
    const std::int64_t uneven[] = {0, 5000000, 25000000, 30000000};
    EXPECT_EQ(probedRefreshPeriod(uneven, 4, 60), 0) << "gaps that are no refresh";
    EXPECT_EQ(probedRefreshPeriod(vsync60, 2, 60), 0) << "too few to tell";

    struct Lock {
        double hz;
        bool locks;
    };
    for (const Lock l : {Lock{60, false}, Lock{69.4, true}, Lock{70, true}, Lock{70.086, true}, Lock{70.8, false},
                         Lock{75, false}, Lock{140, false}}) {
        EXPECT_EQ(refreshLocksToRetrace(1e9 / l.hz), l.locks) << l.hz << " Hz";
    }
    EXPECT_FALSE(refreshLocksToRetrace(0));
}

TEST(RefreshClock, ALockedGridContinuesTheRetracesItTakesOver) {
    // The program is at retrace 500 of the free grid; locking makes the next refresh 501.
    const RefreshClock clock{3 * ms, 40, 1e9 / 70.086};
    const std::int64_t now = gridTime(RetraceGrid{}, 500) + 5 * ms;
    const RetraceGrid locked = lockedGrid(clock, lockOffset(clock, now, 501));
    EXPECT_EQ(gridIndex(locked, now), 500);
    EXPECT_EQ(gridTime(locked, 501), refreshTime(clock, nextRefreshNumber(clock, now)));
    // And unlocking goes on from where it was.
    const RetraceGrid free = freeGrid(now, 501);
    EXPECT_EQ(gridIndex(free, now), 501);
    EXPECT_EQ(gridIndex(free, now + 1000000000 / 70 + 1), 502);
}

}  // namespace
