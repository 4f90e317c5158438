#include "gfxlib/drawing_threads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// What a thread does while it waits a moment for something another thread is about to do.
inline void pauseBriefly() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// The recorder's frames follow each other within a fraction of a millisecond: a worker that
// has just finished looks for the next frame this long before it sleeps.
constexpr auto watchBeforeSleeping = std::chrono::microseconds(250);
constexpr std::int32_t maximumThreads = 16;

// One run's bands are claimed through a single counter: the run's number in the high half and
// the next band in the low half, so a worker still looking at an old run can never claim a band
// of a newer one with the old run's job. The threads start when the first frame is drawn in
// bands, not when they are asked for: a program asks before its start-up, whose allocations
// should meet a tight memory limit first.
class BandWorkers {
public:
    ~BandWorkers() { stopAll(); }

    std::int32_t wanted() const { return wanted_; }

    void want(std::int32_t threads) {
        threads = std::clamp<std::int32_t>(threads, 1, maximumThreads);
        if (threads == wanted_) return;
        stopAll();
        wanted_ = threads;
    }

    void run(std::int32_t bands, BandJob job, const void* context) {
        if (bands > 1 && !started_) start();
        runStarted(bands, job, context);
    }

private:
    void start() {
        started_ = true;
        const std::uint64_t lastRun = run_;   // no run is going on: the caller is here
        try {
            workers_.reserve(static_cast<std::size_t>(wanted_ - 1));
            for (std::int32_t i = 1; i < wanted_; ++i) workers_.emplace_back([this, lastRun] { work(lastRun); });
        } catch (const std::system_error&) {
            // Fewer threads than asked: the bands are shared among those there are.
        } catch (const std::bad_alloc&) {
        }
    }

    void runStarted(std::int32_t bands, BandJob job, const void* context) {
        if (bands <= 0) return;
        if (workers_.empty() || bands == 1) {
            for (std::int32_t band = 0; band < bands; ++band) job(context, band);
            return;
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            job_ = job;
            context_ = context;
            bands_ = bands;
            finished_.store(0, std::memory_order_relaxed);
            ++run_;
            claim_.store(run_ << 32, std::memory_order_release);
        }
        wake_.notify_all();
        const std::uint64_t run = run_;
        doBands(run, job, context, bands);
        // The last bands are being drawn; on a busy machine their threads may wait for a core.
        for (int spin = 1; finished_.load(std::memory_order_acquire) != bands; ++spin) {
            if (spin % 256 == 0) {
                std::this_thread::yield();
            } else {
                pauseBriefly();
            }
        }
    }

    // Claims and runs bands of run until none is left; counts each one finished.
    void doBands(std::uint64_t run, BandJob job, const void* context, std::int32_t bands) {
        std::uint64_t claim = claim_.load(std::memory_order_acquire);
        for (;;) {
            if (claim >> 32 != run || static_cast<std::int32_t>(claim & 0xFFFFFFFFu) >= bands) return;
            if (!claim_.compare_exchange_weak(claim, claim + 1, std::memory_order_acq_rel)) continue;
            job(context, static_cast<std::int32_t>(claim & 0xFFFFFFFFu));
            finished_.fetch_add(1, std::memory_order_acq_rel);
            claim = claim_.load(std::memory_order_acquire);
        }
    }

    void work(std::uint64_t seen) {
        for (;;) {
            const auto watchUntil = std::chrono::steady_clock::now() + watchBeforeSleeping;
            for (int spin = 1; claim_.load(std::memory_order_acquire) >> 32 == seen; ++spin) {
                if (stopping_.load(std::memory_order_relaxed)) return;
                if (spin % 64 == 0 && std::chrono::steady_clock::now() > watchUntil) break;
                pauseBriefly();
            }
            BandJob job;
            const void* context;
            std::int32_t bands;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return stopping_.load(std::memory_order_relaxed) || run_ != seen; });
                if (stopping_.load(std::memory_order_relaxed)) return;
                seen = run_;
                job = job_;
                context = context_;
                bands = bands_;
            }
            doBands(seen, job, context, bands);
        }
    }

    void stopAll() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopping_.store(true, std::memory_order_relaxed);
        }
        wake_.notify_all();
        for (std::thread& worker : workers_) worker.join();
        workers_.clear();
        stopping_.store(false, std::memory_order_relaxed);
        started_ = false;
    }

    std::int32_t wanted_ = 1;
    bool started_ = false;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> stopping_{false};
    std::atomic<std::uint64_t> claim_{0};
    std::atomic<std::int32_t> finished_{0};
    std::uint64_t run_ = 0;     // under mutex_
    BandJob job_ = nullptr;     // under mutex_
    const void* context_ = nullptr;   // under mutex_
    std::int32_t bands_ = 0;    // under mutex_
};

BandWorkers workers;

constexpr std::int32_t bandsPerThread = 2;

}  // namespace

void runBands(std::int32_t bands, BandJob job, const void* context) {
    workers.run(bands, job, context);
}

std::int32_t drawingThreads() {
    return workers.wanted();
}

std::int32_t setDrawingThreads(std::int32_t threads) {
#ifdef __EMSCRIPTEN__
    threads = 1;   // the page is built without threads
#endif
    workers.want(threads);
    return workers.wanted();
}

std::int32_t bandsFor(std::int32_t rows) {
    const std::int32_t threads = workers.wanted();
    if (threads == 1 || rows <= 1) return 1;
    return std::min(rows, threads * bandsPerThread);
}
