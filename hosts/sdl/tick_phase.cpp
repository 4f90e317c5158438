// SPDX-License-Identifier: MIT
#include "hosts/sdl/tick_phase.h"

#include <algorithm>
#include <cmath>

namespace tolvin {

namespace {

constexpr double retraceNs = 1e9 / 70;

// t folded into (-period / 2, period / 2].
double folded(double t, double period) {
    double f = std::fmod(t, period);
    if (f > period / 2) f -= period;
    if (f <= -period / 2) f += period;
    return f;
}

}  // namespace

void tickPhaseObserve(TickPhase* phase, std::int32_t tick, std::int64_t deliveredNs) {
    // Tick n falls 0.7 n retraces after TickCount 0: a tenth of a retrace for each unit of 7 n
    // modulo 10 after the boundary before it.
    const std::int64_t tenths = ((std::int64_t{tick} * 7) % 10 + 10) % 10;
    std::int64_t boundary = deliveredNs - std::llround(static_cast<double>(tenths) * retraceNs / 10) + tickLeadNs;
    // The tick of its tenth of a second, a multiple of 10, shares its instant with a boundary.
    const std::int32_t units = ((tick % 10) + 10) % 10;
    std::int64_t shared = deliveredNs - std::int64_t{units} * 10'000'000 + tickLeadNs;
    std::int32_t sharedTick = tick - units;
    bool jump = !phase->any || tick <= phase->lastTick;
    phase->any = true;
    phase->lastTick = tick;
    if (!jump && phase->settled) {
        const double off = folded(static_cast<double>(boundary - phase->boundaryNs), retraceNs);
        if (off < -phaseJumpNs) {
            jump = true;
        } else if (off > phaseJumpNs) {
            const bool again = phase->laterNs >= 0 &&
                               std::fabs(folded(static_cast<double>(boundary - phase->laterNs), retraceNs)) <= phaseJumpNs;
            if (!again) {
                phase->laterNs = boundary;
                return;
            }
            // The earlier of the two, as the window would take.
            const std::int64_t before = boundary + std::llround(folded(static_cast<double>(phase->laterNs - boundary), retraceNs));
            if (before < boundary) {
                shared -= boundary - before;
                boundary = before;
            }
            jump = true;
        }
    }
    phase->laterNs = -1;
    if (jump) {
        phase->settled = true;
        phase->boundaryNs = boundary;
        phase->sharedNs = shared;
        phase->sharedTick = sharedTick;
        phase->seen = 0;
    }
    if (phase->seen == 0) {
        phase->firstNs = boundary;
        phase->earliestNs = boundary;
        phase->windowSharedNs = shared;
        phase->windowSharedTick = sharedTick;
    } else {
        const std::int64_t near = phase->firstNs + std::llround(folded(static_cast<double>(boundary - phase->firstNs), retraceNs));
        if (near < phase->earliestNs) {
            phase->earliestNs = near;
            phase->windowSharedNs = shared;
            phase->windowSharedTick = sharedTick;
        }
    }
    if (++phase->seen == ticksPerPhase) {
        phase->boundaryNs = phase->earliestNs;
        phase->sharedNs = phase->windowSharedNs;
        phase->sharedTick = phase->windowSharedTick;
        phase->seen = 0;
    }
}

bool gridOnPhase(RetraceGrid* grid, std::int64_t boundaryNs, std::int64_t now) {
    RetraceGrid moved = *grid;
    moved.originNs += std::llround(folded(static_cast<double>(boundaryNs - grid->originNs), grid->periodNs));
    if (gridIndex(moved, now) < gridIndex(*grid, now)) return false;
    *grid = moved;
    return true;
}

std::int32_t tickSharingBoundary(const TickPhase& phase, std::int64_t boundaryNs) {
    if (!phase.settled) return -1;
    constexpr double tenthNs = 1e8;
    const double since = static_cast<double>(boundaryNs - phase.sharedNs);
    const double tenths = std::round(since / tenthNs);
    // Within a quarter of the 1.43 ms between a boundary and the nearest tick that it does not share.
    if (std::fabs(since - tenths * tenthNs) > retraceNs / 40) return -1;
    return phase.sharedTick + 10 * static_cast<std::int32_t>(tenths);
}

}  // namespace tolvin
