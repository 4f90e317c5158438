// SPDX-License-Identifier: MIT
// The 100 Hz timer of the web host on the browser's monotonic clock (performance.now, in
// nanoseconds here; the 70 Hz retrace grid is gfxlib/scanout.h's). The page has one thread, so
// the timer cannot wake up on its own; every wait asks it instead how many periods have passed.
#pragma once

#include <cstdint>

namespace tolvin {

// A periodic routine on the monotonic clock, paced like the desktop host's timer thread: one
// call for every period that passed, and after a stall of more than a second (a hidden tab, a
// suspended machine) a fresh start instead of a burst of catching up.
struct TickSchedule {
    std::int64_t periodNs = 0;
    std::int64_t nextNs = 0;   // when the next call is due
    bool running = false;
};

void tickScheduleStart(TickSchedule* schedule, std::int64_t periodNs, std::int64_t nowNs);
void tickScheduleStop(TickSchedule* schedule);
// How many calls are due at nowNs; the schedule moves past them.
int tickScheduleDue(TickSchedule* schedule, std::int64_t nowNs);

}  // namespace tolvin
