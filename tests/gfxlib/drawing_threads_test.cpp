// SPDX-License-Identifier: MIT
#include "gfxlib/drawing_threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

using namespace tolvin;

namespace {

struct DrawingThreads : ::testing::Test {
    void TearDown() override { setDrawingThreads(1); }
};

TEST_F(DrawingThreads, EveryBandRunsOnceAndItsWorkIsSeenWhenTheRunReturns) {
    // Runs of every size, back to back, so that a worker still finishing one run meets the
    // next: no band may be lost, run twice or run with the previous run's job.
    ASSERT_EQ(setDrawingThreads(4), 4);
    std::vector<std::int32_t> written(64);
    for (std::int32_t run = 1; run <= 3000; ++run) {
        const std::int32_t bands = 1 + run % 64;
        std::vector<std::atomic<int>> calls(static_cast<std::size_t>(bands));
        drawInBands(bands, [&](std::int32_t band) {
            calls[static_cast<std::size_t>(band)].fetch_add(1);
            written[static_cast<std::size_t>(band)] = run;   // plain writes, read after the run
        });
        for (std::int32_t band = 0; band < bands; ++band) {
            ASSERT_EQ(calls[static_cast<std::size_t>(band)].load(), 1) << "run " << run << " band " << band;
            ASSERT_EQ(written[static_cast<std::size_t>(band)], run) << "run " << run << " band " << band;
        }
    }
}

// Draws three bands that each wait until all three have begun, so that only three threads at
// once get through; false when they did not meet within a few seconds.
bool threeBandsMeet(std::vector<std::thread::id>* ids) {
    std::atomic<int> begun{0};
    std::atomic<bool> met{true};
    drawInBands(3, [&](std::int32_t band) {
        begun.fetch_add(1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (begun.load() < 3) {
            if (std::chrono::steady_clock::now() > deadline) {
                met = false;
                break;
            }
            std::this_thread::yield();
        }
        (*ids)[static_cast<std::size_t>(band)] = std::this_thread::get_id();
    });
    return met;
}

TEST_F(DrawingThreads, BandsAreDrawnBesideTheCaller) {
    ASSERT_EQ(setDrawingThreads(3), 3);
    std::vector<std::thread::id> ids(3);
    ASSERT_TRUE(threeBandsMeet(&ids));
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[1], ids[2]);
    EXPECT_NE(ids[0], ids[2]);
}

TEST_F(DrawingThreads, WorkersThatWentToSleepWakeForTheNextRun) {
    // Pauses far longer than a worker watches for the next run: each run must wake them.
    ASSERT_EQ(setDrawingThreads(3), 3);
    std::vector<std::thread::id> ids(3);
    for (int round = 0; round < 20; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(round % 2 == 0 ? 3 : 0));
        ASSERT_TRUE(threeBandsMeet(&ids)) << "round " << round;
    }
}

TEST_F(DrawingThreads, TheCallerWaitsOutBandsFarSlowerThanItsOwn) {
    // Bands on the other threads that take milliseconds, long past the caller's look at the
    // count of finished bands: it must sleep, be woken by the last band, and then see every
    // band's writes, round after round.
    ASSERT_EQ(setDrawingThreads(3), 3);
    const std::thread::id caller = std::this_thread::get_id();
    for (int round = 1; round <= 5; ++round) {
        std::vector<int> written(6, 0);
        std::atomic<int> slowBands{0};
        drawInBands(6, [&](std::int32_t band) {
            if (std::this_thread::get_id() != caller) {
                slowBands.fetch_add(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(4));
            } else {
                // The caller's bands wait (a few seconds at most) until another thread has one.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                while (slowBands.load() == 0 && std::chrono::steady_clock::now() < deadline) {
                    std::this_thread::yield();
                }
            }
            written[static_cast<std::size_t>(band)] = round;
        });
        EXPECT_GT(slowBands.load(), 0) << "round " << round;
        for (int value : written) ASSERT_EQ(value, round) << "round " << round;
    }
}

TEST_F(DrawingThreads, EachBandIsDrawnByTheSameThreadEveryRun) {
    // Two bands a thread: the first ones begun each wait until every thread has begun one, the
    // later ones until every band has begun, so that no thread is done with its own share while
    // another's still holds a band: then none takes another's band, and each band must land
    // where it did the run before, the caller drawing the first ones.
    constexpr std::int32_t threads = 4;
    constexpr std::int32_t bands = 2 * threads;
    ASSERT_EQ(setDrawingThreads(threads), threads);
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::thread::id> first(bands);
    for (int round = 0; round < 20; ++round) {
        std::vector<std::thread::id> ids(bands);
        std::atomic<int> begun{0};
        std::atomic<bool> met{true};
        drawInBands(bands, [&](std::int32_t band) {
            const int until = (begun.fetch_add(1) / threads + 1) * threads;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (begun.load() < until && met) {
                if (std::chrono::steady_clock::now() > deadline) met = false;
                std::this_thread::yield();
            }
            ids[static_cast<std::size_t>(band)] = std::this_thread::get_id();
        });
        ASSERT_TRUE(met) << "round " << round;
        if (round == 0) first = ids;
        EXPECT_EQ(ids[0], caller);
        EXPECT_EQ(ids[1], caller);
        for (std::size_t band = 0; band < bands; ++band) {
            EXPECT_EQ(ids[band], first[band]) << "round " << round << " band " << band;
            EXPECT_EQ(ids[band], ids[band ^ 1]) << "band " << band;
        }
        EXPECT_NE(ids[0], ids[2]);
        EXPECT_NE(ids[2], ids[4]);
        EXPECT_NE(ids[4], ids[6]);
        EXPECT_NE(ids[0], ids[6]);
    }
}

TEST_F(DrawingThreads, AThreadHeldInABandDoesNotHoldTheOthersOfItsShare) {
    // The caller's first band waits (a few seconds at most) until every other band is done,
    // its own second one included: the workers must take it from the caller's share.
    ASSERT_EQ(setDrawingThreads(3), 3);
    for (int round = 0; round < 5; ++round) {
        std::atomic<int> done{0};
        std::atomic<bool> waitedOut{true};
        drawInBands(6, [&](std::int32_t band) {
            if (band == 0) {
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                while (done.load() < 5) {
                    if (std::chrono::steady_clock::now() > deadline) {
                        waitedOut = false;
                        break;
                    }
                    std::this_thread::yield();
                }
            }
            done.fetch_add(1);
        });
        EXPECT_TRUE(waitedOut) << "round " << round;
        EXPECT_EQ(done.load(), 6);
    }
}

TEST_F(DrawingThreads, TheThreadCountIsHeldWithinItsRangeAndOneDrawsOnTheCaller) {
    EXPECT_EQ(setDrawingThreads(0), 1);
    EXPECT_EQ(setDrawingThreads(-5), 1);
    EXPECT_EQ(setDrawingThreads(100), 16);
    EXPECT_EQ(drawingThreads(), 16);
    EXPECT_EQ(setDrawingThreads(1), 1);
    EXPECT_EQ(bandsFor(200), 1);
    const std::thread::id caller = std::this_thread::get_id();
    drawInBands(5, [&](std::int32_t) { EXPECT_EQ(std::this_thread::get_id(), caller); });
    EXPECT_EQ(setDrawingThreads(4), 4);
    EXPECT_EQ(bandsFor(200), 8);
    EXPECT_EQ(bandsFor(3), 3);
    EXPECT_EQ(bandsFor(1), 1);
    EXPECT_EQ(evenBandsFor(200), 4);
    EXPECT_EQ(evenBandsFor(3), 3);
    EXPECT_EQ(evenBandsFor(1), 1);
    setDrawingThreads(1);
    EXPECT_EQ(evenBandsFor(200), 1);
}

TEST_F(DrawingThreads, BandRowsHoldEveryRowOnceInOrder) {
    struct Case {
        std::int32_t first, last, bands;
    };
    for (const Case& c : {Case{0, 199, 8}, Case{21, 180, 7}, Case{50, 50, 6}, Case{0, 2, 5}, Case{10, 9, 3}}) {
        std::int32_t next = c.first;
        for (std::int32_t band = 0; band < c.bands; ++band) {
            const BandRows rows = bandRows(c.first, c.last, band, c.bands);
            EXPECT_EQ(rows.first, next) << c.first << ".." << c.last << " band " << band;
            EXPECT_GE(rows.last, rows.first - 1);
            next = rows.last + 1;
        }
        EXPECT_EQ(next, std::max(c.last + 1, c.first));
    }
}

}  // namespace
