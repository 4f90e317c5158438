// SPDX-License-Identifier: MIT
#include "hosts/playback/heard_clock.h"

#include <algorithm>
#include <cmath>

namespace tolvin {

namespace {

// The device asks for the next block once its queue is down to the latency, so a report ahead
// of the estimate is taken whole, and one behind it only pulls it back a little, which follows
// a card slower than the steady clock and lets a late callback pass.
constexpr double lagWeight = 0.05;
// A report this far behind (in seconds) is no late callback but the output starting afresh
// after a stall (the estimate ran on while the process or the device was stopped, and the
// device ran dry and filled its queue again): taken whole.
constexpr double restartSeconds = 0.05;
// A measurement differing by more than this (in seconds) is a change of the latency itself
// (the server starting to play, a larger buffer), taken whole; less is smoothed, for a sink
// that plays in chunks gives figures some 20 ms apart from one answer to the next. The first
// few are averaged.
constexpr double latencyJumpSeconds = 0.05;
constexpr double latencyWeight = 0.1;
// How long the clock waits for the first measurement after the first callback.
constexpr std::int64_t measureWaitNs = 250000000;

double estimate(const HeardClock& clock, std::int64_t nowNs) {
    return clock.anchorFrame + static_cast<double>(nowNs - clock.anchorNs) * clock.rate / 1e9;
}

}  // namespace

void heardClockStart(HeardClock* clock, int rate, double latencyFrames, bool measured) {
    *clock = HeardClock{};
    clock->rate = rate;
    clock->latency = latencyFrames;
    clock->awaitingMeasure = measured;
}

void heardClockReport(HeardClock* clock, std::int64_t nowNs, std::uint64_t before, std::uint64_t after) {
    heardClockPlayed(clock, nowNs, static_cast<double>(before) - clock->latency, after);
}

void heardClockPlayed(HeardClock* clock, std::int64_t nowNs, double heardNow, std::uint64_t handedOut) {
    const double expected = clock->reported ? estimate(*clock, nowNs) : heardNow;
    const double lag = expected - heardNow;
    const bool whole = lag <= 0 || lag > restartSeconds * clock->rate;
    clock->anchorFrame = whole ? heardNow : expected - lag * lagWeight;
    clock->anchorNs = nowNs;
    // An output starting afresh holds what it holds anew: the next measurement counts whole.
    if (clock->reported && lag > restartSeconds * clock->rate) clock->measurements = 0;
    if (!clock->reported) clock->firstReportNs = nowNs;
    clock->reported = true;
    clock->handedOut = handedOut;
}

void heardClockMeasured(HeardClock* clock, std::int64_t nowNs, std::uint64_t handedOut, double heldFrames) {
    if (!clock->reported) return;   // nothing to correct before the first callback
    const double heardNow = static_cast<double>(handedOut) - heldFrames;
    const double error = heardNow - estimate(*clock, nowNs);
    const double weight = std::max(latencyWeight, 1.0 / ++clock->measurements);
    const double moved = std::fabs(error) > latencyJumpSeconds * clock->rate ? error : error * weight;
    clock->anchorFrame = estimate(*clock, nowNs) + moved;
    clock->anchorNs = nowNs;
    clock->latency = std::max(0.0, clock->latency - moved);
    clock->awaitingMeasure = false;
}

void heardClockUnmeasured(HeardClock* clock) {
    clock->awaitingMeasure = false;
}

std::uint64_t heardClockFrames(HeardClock* clock, std::int64_t nowNs) {
    if (!clock->reported) return clock->heard;
    if (clock->awaitingMeasure && nowNs - clock->firstReportNs < measureWaitNs) return clock->heard;
    const double frames = std::clamp(estimate(*clock, nowNs), 0.0, static_cast<double>(clock->handedOut));
    clock->heard = std::max(clock->heard, static_cast<std::uint64_t>(frames));
    return clock->heard;
}

}  // namespace tolvin
