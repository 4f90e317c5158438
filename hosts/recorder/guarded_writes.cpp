// SPDX-License-Identifier: MIT
#include "hosts/recorder/guarded_writes.h"

#include <atomic>
#include <ctime>

namespace tolvin {

namespace {

// A writer counts itself in before it looks at stopped, and the handler sets stopped before it
// looks at the count (both sequentially consistent): either the writer sees stopped and writes
// nothing, or the handler sees the writer and waits for it. Both are words: every processor the
// demo is built for changes a word without a lock, but not every one a byte (riscv64 has no
// byte-wide atomic operations).
std::atomic<int> stopped{0};
std::atomic<int> underWay{0};

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads these");

}  // namespace

bool beginGuardedWrite() {
    underWay.fetch_add(1);
    if (stopped.load() == 0) return true;
    underWay.fetch_sub(1);
    return false;
}

void endGuardedWrite() { underWay.fetch_sub(1); }

bool stopGuardedWrites(int waitMilliseconds) {
    stopped.store(1);
    const timespec step{0, 1000 * 1000};
    for (int waited = 0; underWay.load() != 0; ++waited) {
        if (waited >= waitMilliseconds) return false;
        nanosleep(&step, nullptr);
    }
    return true;
}

}  // namespace tolvin
