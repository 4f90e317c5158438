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
#include "hosts/sdl/tick_phase.h"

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

// The free grid on ticks that follow a sound card 469 ppm slower than the steady clock, each
// delivered up to a timer wake-up late (one in twenty 6 ms late, a loaded machine): TickCount
// counting from 37, then on after a stall of 0.8 s plus a third of a tick, then set back to 0
// (the program's own reset, as the song starts, which the timer does not report), then after a
// stall that moves the ticks a third of a tick earlier. Each boundary falls on the recorder's
// place for it, tickLeadNs after the moment of a tick that is a multiple of 10, within 0.6 ms:
// from the first tick after the reset (the first frames of a scene), from the third after a
// later phase, the second after an earlier one, and again after each tick held up; that
// boundary, one in seven, is the one that shares its instant with a tick. The grid's index
// never goes back.
TEST(TickPhase, TheFreeGridBeginsARetraceWithEveryTenthTick) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> wake(0, 1e6);
    const double tickNs = 1e7 * (1 + 469e-6);
    TickPhase phase;
    RetraceGrid grid = freeGrid(2 * ms + 345678, 0);
    std::int64_t lastIndex = gridIndex(grid, 0);
    int checked = 0;
    struct Stretch {
        std::int32_t firstTick;
        double startNs;   // the moment of firstTick
        int ticks;
        int settledFrom;  // the first tick (from 0) after which the phase must hold
    };
    for (const Stretch s : {Stretch{37, 5e6, 3000, 0}, Stretch{3037 + 80, 5e6 + 3000 * tickNs + 0.8e9 + tickNs / 3, 2000, 2},
                            Stretch{1, 5e6 + 5000 * tickNs + 0.8e9 + 0.71 * tickNs, 2000, 0},
                            Stretch{2001 + 80, 5e6 + 7080 * tickNs + 0.8e9 + 0.38 * tickNs, 1000, 1}}) {
        for (int i = 0; i < s.ticks; ++i) {
            const std::int32_t tick = s.firstTick + i;
            const double moment = s.startNs + i * tickNs;
            const bool heldUp = i % 20 == 7;
            const auto delivered = static_cast<std::int64_t>(moment + (heldUp ? 6e6 : wake(random)));
            tickPhaseObserve(&phase, tick, delivered);
            ASSERT_TRUE(phase.settled);
            // At this wait, or at one half a retrace later.
            const std::int64_t laterWait = delivered + static_cast<std::int64_t>(1e9 / 140);
            if (!gridOnPhase(&grid, phase.boundaryNs, delivered)) {
                ASSERT_TRUE(gridOnPhase(&grid, phase.boundaryNs, laterWait)) << "tick " << tick;
            }
            const std::int64_t index = gridIndex(grid, laterWait);
            ASSERT_GE(index, lastIndex) << "tick " << tick;
            lastIndex = index;
            if (i < s.settledFrom || heldUp) continue;
            const std::int32_t tenth = tick - ((tick % 10) + 10) % 10;
            const double tenthMoment = moment - (tick - tenth) * tickNs + tickLeadNs;
            const std::int64_t near = gridIndex(grid, static_cast<std::int64_t>(tenthMoment) + ms);
            ASSERT_NEAR(static_cast<double>(gridTime(grid, near)), tenthMoment, 0.6e6) << "tick " << tick;
            // That boundary shares its instant with the tick of the tenth, the next six with none.
            ASSERT_EQ(tickSharingBoundary(phase, gridTime(grid, near)), tenth) << "tick " << tick;
            for (int k = 1; k < 7; ++k) ASSERT_EQ(tickSharingBoundary(phase, gridTime(grid, near + k)), -1) << k;
            ++checked;
        }
    }
    EXPECT_GT(checked, 6000);
}

// The grid moves the shorter way, by half a retrace at most. A move that would take back the
// boundary just passed waits, and comes through once now is past that boundary's new place; a
// move the other way brings the next boundary sooner, never two at once.
TEST(TickPhase, TheGridMovesTheShortWayAndNeverTakesBackABoundary) {
    const double period = 1e9 / 70;
    const RetraceGrid grid = freeGrid(1000 * ms, 100);
    for (const double shift : {0.0, 0.3e6, -0.3e6, 5e6, -5e6, 7.1e6, -7.1e6, 7.2e6, 13e6, -13e6}) {
        for (const double at : {0.01, 0.1, 0.5, 0.95}) {
            const auto now = static_cast<std::int64_t>(1000 * ms + 20 * period + at * period);
            const auto wanted = static_cast<std::int64_t>(1000 * ms + 3 * period + shift);
            RetraceGrid moved = grid;
            std::int64_t when = now;
            if (!gridOnPhase(&moved, wanted, when)) {
                // Only a later boundary, whose new place is still ahead, waits.
                EXPECT_EQ(moved.originNs, grid.originNs);
                when = now + static_cast<std::int64_t>(period / 2);
                ASSERT_TRUE(gridOnPhase(&moved, wanted, when)) << shift << " at " << at;
            }
            // A boundary at the time wanted, to the nanosecond the arithmetic rounds to.
            EXPECT_NEAR(static_cast<double>(gridTime(moved, gridIndex(moved, wanted + 1))), static_cast<double>(wanted), 1)
                << shift << " at " << at;
            EXPECT_LE(std::abs(moved.originNs - grid.originNs), period / 2 + 1) << shift;
            // Boundaries moved later: none passes at the move; earlier: one at most.
            const std::int64_t gained = gridIndex(moved, when) - gridIndex(grid, when);
            EXPECT_EQ(gained, moved.originNs > grid.originNs ? 0 : gained) << shift << " at " << at;
            EXPECT_GE(gained, 0) << shift << " at " << at;
            EXPECT_LE(gained, 1) << shift << " at " << at;
        }
    }
}

}  // namespace
