// SPDX-License-Identifier: MIT
#include "gfxlib/ticks.h"

#include "gfxlib/errors.h"
#include "gfxlib/host.h"

// Keeps both clocks as atomics and hands the host's timer a callback that advances TickCount every
// 10 ms, while SyncValue is written elsewhere.
std::atomic<std::int32_t> TickCount{0};
std::atomic<std::int32_t> SyncValue{0};

namespace {
constexpr std::uint64_t tickNanoseconds = 10'000'000;   // 100 Hz

void advanceTick() {
    TickCount.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

ErrorCode startTickTimer() {
    return host::startTimer(tickNanoseconds, advanceTick) ? 0 : errTimerUnavailable;
}

void stopTickTimer() {
    host::stopTimer();
}
