// SPDX-License-Identifier: MIT
// The writes a second signal must not cut in two. ctest runs each test in a process of its
// own, so the one-way stop below touches no other test.
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "hosts/recorder/guarded_writes.h"

using namespace tolvin;

namespace {

TEST(GuardedWrites, AStopWaitsForTheWriteUnderWayAndNoneBeginsAfterIt) {
    ASSERT_TRUE(beginGuardedWrite());
    endGuardedWrite();

    // A writer inside its write for 80 ms: the stop must wait for it to end.
    std::atomic<bool> inside{false}, ended{false};
    std::thread writer([&] {
        ASSERT_TRUE(beginGuardedWrite());
        inside = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        ended = true;
        endGuardedWrite();
    });
    while (!inside) std::this_thread::yield();
    EXPECT_TRUE(stopGuardedWrites(5000));
    EXPECT_TRUE(ended) << "the stop returned while a write was under way";
    writer.join();

    EXPECT_FALSE(beginGuardedWrite()) << "a write began after the stop";
}

TEST(GuardedWrites, TheWaitRunsOutOnAWriteThatDoesNotEnd) {
    // The signal came in the middle of a write on the handler's own thread: it never ends.
    ASSERT_TRUE(beginGuardedWrite());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(stopGuardedWrites(30));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    EXPECT_FALSE(beginGuardedWrite());
}

}  // namespace
