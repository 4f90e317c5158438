// SPDX-License-Identifier: MIT
#include "driver/clock.h"

#include "driver/demo.h"
#include "gfxlib/host.h"
#include "gfxlib/keyboard.h"

using namespace tolvin;

// Links the timer and music callbacks to the scene loops through two atomic counters, which the
// waits here poll while idling. frameTick remembers the reading that the last frame was paced by.
std::int32_t frameTick = 0;

std::int32_t onTimerTick() {
    // fetch_add returns the old count, hence the + 1.
    return TickCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::int32_t onMusicSync(std::int32_t value, std::int32_t /*position*/, std::int32_t /*row*/) {
    SyncValue.store(value, std::memory_order_relaxed);
    return value;
}

std::int32_t waitForTick() {
    while (TickCount.load(std::memory_order_relaxed) == frameTick) host::idle();
    // One reading serves both, so no tick is lost between two readings.
    const std::int32_t now = TickCount.load(std::memory_order_relaxed);
    // With frameTick at 100 and a reading of 103 this gives 3, and playFrame runs three steps.
    const std::int32_t elapsed = now - frameTick;
    frameTick = now;
    return elapsed;
}

void escapeTest() {
    if (lastScanCode.load(std::memory_order_relaxed) == scanEsc) exitDemo();
}

void waitUntilTick(std::int32_t tick) {
    while (TickCount.load(std::memory_order_relaxed) < tick) {
        escapeTest();
        host::idle();
    }
}

void waitUntilSyncAbove(std::int32_t value) {
    // An equal value keeps waiting: for 3, the wait ends at 4 or higher.
    while (SyncValue.load(std::memory_order_relaxed) <= value) {
        escapeTest();
        host::idle();
    }
}
