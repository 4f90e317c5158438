// SPDX-License-Identifier: MIT
#include "gfxlib/ticks.h"

#include "gfxlib/errors.h"
#include "gfxlib/host.h"

namespace tolvin {

// Keeps the shared tick counter and lets a frame loop wait on it: the host's timer runs
// advanceTick, and waitForTicks polls the counter, idling the host between polls.
std::atomic<std::int32_t> TickCount{0};
std::atomic<std::int32_t> SyncValue{0};

namespace {
constexpr std::uint64_t tickNanoseconds = 10'000'000;   // 100 Hz

void advanceTick() { advanceTickCount(); }
}  // namespace

std::int32_t advanceTickCount() {
    // Wrapping, as the counter itself does after 2^31 ticks.
    const auto before = static_cast<std::uint32_t>(TickCount.fetch_add(1, std::memory_order_relaxed));
    return static_cast<std::int32_t>(before + 1u);
}

ErrorCode startTickTimer() {
    return host::startTimer(tickNanoseconds, advanceTick) ? 0 : errTimerUnavailable;
}

std::int32_t waitForTicks(std::int32_t* last) {
    for (;;) {
        const std::int32_t now = TickCount.load(std::memory_order_relaxed);
        // The count is tested before the timer and quit checks, so ticks already counted are still
        // delivered.
        if (now != *last) {
            // Unsigned subtraction survives the counter's wrap: from 2147483647 to -2147483648 is
            // 1 step.
            const std::uint32_t steps = static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(*last);
            const auto elapsed = static_cast<std::int32_t>(steps);
            *last = now;
            return elapsed;
        }
        if (!host::timerRunning() || host::quitRequested()) return 0;
        host::idle();
    }
}

void stopTickTimer() {
    host::stopTimer();
}

}  // namespace tolvin
