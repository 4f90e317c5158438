// SPDX-License-Identifier: MIT
#include "hosts/sdl/refresh_pacing.h"

#include <algorithm>
#include <cmath>

namespace tolvin {

namespace {

// How much of a refresh's timing error the phase and the period take each time.
constexpr double phaseGain = 0.25;
constexpr double periodGain = 0.015;
// A return further than this from its refresh is mostly a late wake-up, not news of the
// display's timing: the phase moves a small step towards it, and the period not at all.
constexpr double trustedErrorNs = 500'000;
constexpr double untrustedStepNs = 50'000;
// Within 1 % of 70 Hz (VGA's own 70.086 Hz among them) the grid follows the display.
constexpr double lockTolerance = 0.01;

}  // namespace

std::int64_t gridIndex(const RetraceGrid& grid, std::int64_t t) {
    return grid.baseIndex +
           static_cast<std::int64_t>(std::floor(static_cast<double>(t - grid.originNs) / grid.periodNs));
}

std::int64_t gridTime(const RetraceGrid& grid, std::int64_t index) {
    std::int64_t t = grid.originNs +
                     static_cast<std::int64_t>(std::ceil(static_cast<double>(index - grid.baseIndex) * grid.periodNs));
    // Rounding of the division may put t a nanosecond short of its boundary.
    while (gridIndex(grid, t) < index) ++t;
    return t;
}

std::int64_t retraceShownAt(const RetraceGrid& grid, std::int64_t refreshNs) {
    return gridIndex(grid, refreshNs - refreshLeadNs);
}

std::int64_t nextRefreshNumber(const RefreshClock& clock, std::int64_t t) {
    return clock.anchorNumber +
           static_cast<std::int64_t>(std::floor(static_cast<double>(t - clock.anchorNs) / clock.periodNs)) + 1;
}

std::int64_t refreshTime(const RefreshClock& clock, std::int64_t number) {
    return clock.anchorNs + std::llround(static_cast<double>(number - clock.anchorNumber) * clock.periodNs);
}

void refreshClockObserve(RefreshClock* clock, std::int64_t returnNs) {
    const double since = static_cast<double>(returnNs - clock->anchorNs) / clock->periodNs;
    const std::int64_t steps = std::llround(since);
    const std::int64_t number = clock->anchorNumber + steps;
    const double error = static_cast<double>(returnNs - refreshTime(*clock, number));
    const bool trusted = std::fabs(error) <= trustedErrorNs;
    const double step = trusted ? phaseGain * error : std::copysign(untrustedStepNs, error);
    clock->anchorNs = refreshTime(*clock, number) + std::llround(step);
    clock->anchorNumber = number;
    if (steps > 0 && trusted) clock->periodNs += periodGain * error / static_cast<double>(steps);
}

double probedRefreshPeriod(const std::int64_t* returnNs, int count, int reportedHz) {
    if (count < 3 || reportedHz <= 0) return 0;
    double shortest = 1e18;
    double longest = 0;
    for (int i = 1; i < count; ++i) {
        const double gap = static_cast<double>(returnNs[i] - returnNs[i - 1]);
        shortest = std::min(shortest, gap);
        longest = std::max(longest, gap);
    }
    // Waiting for a display means gaps of one refresh each (no display refreshes above 300 Hz),
    // about equal; presents that wait for nothing come back as fast as they are drawn.
    if (shortest < 3.3e6 || longest > 1.5 * shortest) return 0;
    return static_cast<double>(returnNs[count - 1] - returnNs[0]) / (count - 1);
}

bool refreshLocksToRetrace(double periodNs) {
    if (periodNs <= 0) return false;
    const double hz = 1e9 / periodNs;
    return std::fabs(hz - 70) <= 70 * lockTolerance;
}

RetraceGrid lockedGrid(const RefreshClock& clock, std::int64_t indexOffset) {
    return RetraceGrid{clock.anchorNs, clock.periodNs, clock.anchorNumber + indexOffset};
}

std::int64_t lockOffset(const RefreshClock& clock, std::int64_t now, std::int64_t nextIndex) {
    return nextIndex - nextRefreshNumber(clock, now);
}

RetraceGrid freeGrid(std::int64_t now, std::int64_t nextIndex) {
    return RetraceGrid{now, 1e9 / 70, nextIndex};
}

void pacingFollow(DisplayPacing* pacing, double periodNs, std::int64_t anchorNs, std::int64_t now) {
    const std::int64_t next = gridIndex(pacing->grid, now) + 1;
    pacing->vsync = periodNs > 0;
    if (pacing->vsync) pacing->refresh = RefreshClock{anchorNs, 0, periodNs};
    pacing->served = -1;
    const bool lock = pacing->vsync && refreshLocksToRetrace(periodNs);
    if (lock) {
        pacing->lockIndexOffset = lockOffset(pacing->refresh, now, next);
        pacing->grid = lockedGrid(pacing->refresh, pacing->lockIndexOffset);
    } else if (pacing->locked) {
        pacing->grid = freeGrid(now, next);
    }
    pacing->locked = lock;
}

std::int64_t pacingDue(DisplayPacing* pacing, std::int64_t now) {
    const std::int64_t number = nextRefreshNumber(pacing->refresh, now);
    const std::int64_t due = refreshTime(pacing->refresh, number);
    if (number == pacing->served || now < due - presentMarginNs) return -1;
    pacing->served = number;
    return due;
}

std::int64_t pacingNextIssue(const DisplayPacing& pacing, std::int64_t now) {
    std::int64_t number = nextRefreshNumber(pacing.refresh, now);
    if (number == pacing.served) ++number;
    return std::max(now, refreshTime(pacing.refresh, number) - presentMarginNs);
}

void pacingPresented(DisplayPacing* pacing, std::int64_t issuedNs, std::int64_t backNs) {
    if (backNs - issuedNs <= presentWaitedNs) return;
    refreshClockObserve(&pacing->refresh, backNs);
    if (pacing->locked) pacing->grid = lockedGrid(pacing->refresh, pacing->lockIndexOffset);
}

}  // namespace tolvin
