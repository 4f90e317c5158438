// SPDX-License-Identifier: MIT
#include "hosts/web/web_clock.h"

namespace tolvin {

namespace {

constexpr std::int64_t stallNs = 1000000000;

}  // namespace

void tickScheduleStart(TickSchedule* schedule, std::int64_t periodNs, std::int64_t nowNs) {
    schedule->periodNs = periodNs;
    schedule->nextNs = nowNs + periodNs;
    // With a period of zero or less the loop in tickScheduleDue would never end, so it does not
    // run.
    schedule->running = periodNs > 0;
}

void tickScheduleStop(TickSchedule* schedule) {
    schedule->running = false;
}

int tickScheduleDue(TickSchedule* schedule, std::int64_t nowNs) {
    if (!schedule->running) return 0;
    // Leaves exactly one call due after a stall.
    if (nowNs - schedule->nextNs > stallNs) schedule->nextNs = nowNs;
    int due = 0;
    // With period 10 and nextNs 10, nowNs 35 gives 3 calls and nextNs 40.
    while (schedule->nextNs <= nowNs) {
        ++due;
        schedule->nextNs += schedule->periodNs;
    }
    return due;
}

}  // namespace tolvin
