// SPDX-License-Identifier: MIT
#include "sound/heard_clock.h"

#include <algorithm>
#include <cmath>

namespace {

// How much of its error each report corrects: enough to follow a drifting card within a
// fraction of a millisecond, little enough to smooth callbacks that come in bursts.
constexpr double reportWeight = 0.1;
// An error this large (in seconds) is no jitter but a stall or a late start: the estimate
// jumps to the report.
constexpr double jumpSeconds = 0.05;

double estimate(const HeardClock& clock, std::int64_t nowNs) {
    return clock.anchorFrame + static_cast<double>(nowNs - clock.anchorNs) * clock.rate / 1e9;
}

}  // namespace

void heardClockStart(HeardClock* clock, int rate) {
    *clock = HeardClock{};
    clock->rate = rate;
}

void heardClockReport(HeardClock* clock, std::int64_t nowNs, double heardNow, std::uint64_t handedOut) {
    const double expected = clock->reported ? estimate(*clock, nowNs) : heardNow;
    const double error = heardNow - expected;
    const bool jump = std::fabs(error) > jumpSeconds * clock->rate;
    clock->anchorFrame = jump ? heardNow : expected + error * reportWeight;
    clock->anchorNs = nowNs;
    clock->reported = true;
    clock->handedOut = handedOut;
}

std::uint64_t heardClockFrames(HeardClock* clock, std::int64_t nowNs) {
    if (!clock->reported) return clock->heard;
    const double frames = std::clamp(estimate(*clock, nowNs), 0.0, static_cast<double>(clock->handedOut));
    clock->heard = std::max(clock->heard, static_cast<std::uint64_t>(frames));
    return clock->heard;
}
