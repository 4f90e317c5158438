// SPDX-License-Identifier: MIT
// The real-time host's timer: a thread on the steady clock that calls the routine every period,
// and notes when the routine advances TickCount, which places the free-running retraces and
// sends the sync marks heard by then.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

#include "gfxlib/host.h"
#include "gfxlib/ticks.h"
#include "hosts/sdl/tick_marks.h"
#include "hosts/sdl/tick_phase.h"

namespace tolvin {

namespace {

using Clock = std::chrono::steady_clock;

struct Timer {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
};

Timer timer;
// What the ticks tell of the retraces' phase, kept by the timer's thread; what it settles on
// is copied out for the main thread, which reads it at its waits (steady clock nanoseconds).
TickPhase tickPhase;
std::mutex settledMutex;
TickPhase settledPhase;

std::int64_t steadyNs(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

void timerLoop(std::uint64_t periodNanoseconds, void (*routine)()) {
    const auto period = std::chrono::nanoseconds(periodNanoseconds);
    auto next = Clock::now() + period;
    std::unique_lock<std::mutex> lock(timer.mutex);
    while (!timer.stop) {
        if (timer.wake.wait_until(lock, next, [] { return timer.stop; })) break;
        lock.unlock();
        // Late wake-ups call the routine once for every period that passed, so no tick is lost;
        // after a long stall (a suspended machine) the clock starts afresh instead.
        const auto now = Clock::now();
        if (now - next > std::chrono::seconds(1)) next = now;
        while (next <= now) {
            const std::int32_t before = TickCount.load(std::memory_order_relaxed);
            routine();
            const std::int32_t after = TickCount.load(std::memory_order_relaxed);
            // A tick takes the sync marks heard by now with it and tells where the retraces
            // fall. A call that did not move TickCount forward (or moved it by more than a
            // second: the program setting it) tells nothing.
            if (after > before) sendMarksWithTick();
            if (after > before && after - before < 100) {
                tickPhaseObserve(&tickPhase, after, steadyNs(now));
                if (tickPhase.settled) {
                    const std::lock_guard<std::mutex> guard(settledMutex);
                    settledPhase = tickPhase;
                }
            }
            next += period;
        }
        lock.lock();
    }
}

}  // namespace

bool host::startTimer(std::uint64_t periodNanoseconds, void (*routine)()) {
    if (timer.thread.joinable() || !routine || periodNanoseconds == 0) return false;
    // A library may end the process with exit() (Xlib does when the X server goes away): the
    // thread must be stopped before the statics it uses are destroyed, and a joinable
    // std::thread destroyed at exit would abort the process.
    static const bool stopsAtExit = std::atexit(host::stopTimer) == 0;
    if (!stopsAtExit) return false;
    timer.stop = false;
    try {
        timer.thread = std::thread(timerLoop, periodNanoseconds, routine);
    } catch (const std::system_error&) {
        return false;   // no thread to be had
    }
    return true;
}

bool timerTickPhase(TickPhase* phase) {
    const std::lock_guard<std::mutex> guard(settledMutex);
    *phase = settledPhase;
    return phase->settled;
}

bool host::timerRunning() {
    return timer.thread.joinable();
}

void host::stopTimer() {
    if (!timer.thread.joinable()) return;
    {
        std::lock_guard<std::mutex> guard(timer.mutex);
        timer.stop = true;
    }
    timer.wake.notify_all();
    if (timer.thread.get_id() == std::this_thread::get_id()) {
        timer.thread.detach();   // exit() called from the timer's own routine
    } else {
        timer.thread.join();
    }
}

}  // namespace tolvin
