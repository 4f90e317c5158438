// SPDX-License-Identifier: MIT
#include "gfxlib/drawing_threads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace tolvin {

namespace {

// What a thread does while it waits a moment for something another thread is about to do.
inline void pauseBriefly() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// A worker that has just finished looks for the next run this long before it sleeps: the
// recorder's runs mostly follow each other within a few tens of microseconds, about what a
// sleeping thread takes to wake, and a longer watch would only burn the time between frames.
constexpr auto watchBeforeSleeping = std::chrono::microseconds(50);
// The caller waits for the last bands of a run this many looks before it sleeps too: they are
// being drawn, but on a busy machine their thread may have lost its core.
constexpr int looksBeforeSleeping = 2048;

// Each thread, the caller first, owns a run of consecutive bands, the same ones every run of the
// same count: a band of a frame is drawn where the band of the frame before was, so the rows it
// reads (the water's heights) are still in that core's cache. A thread that has drawn its own
// takes the last band still unclaimed from another thread's share, so a slow or pre-empted thread
// does not hold up the frame. Each thread's share is one word of its own: the run's number, the
// end of the share and the next band, claimed from the front by its owner and from the back by
// others. A worker that sees a new run number reads the run's job and claims only bands whose
// word carries that same number, so a worker still holding an old run's job can never claim a
// newer run's band, and a run whose bands are all claimed refuses every late claim; the job's
// fields are written again only after every band of the run before has finished. Starting a run
// takes no lock, and neither does sleeping: a worker that finds nothing to do for a while waits
// on the word signal_, which every run and the stop change, and is woken only when it sleeps.
// The threads start when the first frame is drawn in bands, not when they are asked for: a
// program asks before its start-up, whose allocations should meet a tight memory limit first.
class BandWorkers {
public:
    ~BandWorkers() { stopAll(); }

    std::int32_t wanted() const { return wanted_; }

    void want(std::int32_t threads) {
        threads = std::clamp<std::int32_t>(threads, 1, maxDrawingThreads);
        if (threads == wanted_) return;
        stopAll();
        wanted_ = threads;
    }

    void run(std::int32_t bands, BandJob job, const void* context) {
        if (bands > 1 && !started_) start();
        runStarted(bands, job, context);
    }

private:
    // A share's word, from the top: 24 bits of run number, 20 of the share's end, 20 of its next
    // band.
    static constexpr int bandBits = 20;
    static constexpr std::uint64_t bandMask = (std::uint64_t{1} << bandBits) - 1;
    static constexpr std::uint64_t runMask = (std::uint64_t{1} << (64 - 2 * bandBits)) - 1;
    static constexpr std::uint64_t oneEnd = std::uint64_t{1} << bandBits;
    static std::uint64_t runOf(std::uint64_t share) { return share >> (2 * bandBits); }
    static std::int32_t endOf(std::uint64_t share) {
        return static_cast<std::int32_t>((share >> bandBits) & bandMask);
    }
    static std::int32_t nextOf(std::uint64_t share) { return static_cast<std::int32_t>(share & bandMask); }

    void start() {
        started_ = true;
        const std::uint64_t lastRun = run_;   // no run is going on: the caller is here
        try {
            workers_.reserve(static_cast<std::size_t>(wanted_ - 1));
            for (std::int32_t i = 1; i < wanted_; ++i) {
                workers_.emplace_back([this, lastRun, i] { work(lastRun, i); });
            }
        } catch (const std::system_error&) {
            // Fewer threads than asked: the bands are shared among those there are.
        } catch (const std::bad_alloc&) {
        }
        threads_ = static_cast<std::int32_t>(workers_.size()) + 1;
    }

    void runStarted(std::int32_t bands, BandJob job, const void* context) {
        if (bands <= 0) return;
        if (workers_.empty() || bands == 1 || static_cast<std::uint64_t>(bands) > bandMask) {
            for (std::int32_t band = 0; band < bands; ++band) job(context, band);
            return;
        }
        job_.store(job, std::memory_order_relaxed);
        context_.store(context, std::memory_order_relaxed);
        finished_.store(0, std::memory_order_relaxed);
        run_ = (run_ + 1) & runMask;
        for (std::int32_t thread = 0; thread < threads_; ++thread) {
            const std::int64_t first = std::int64_t{bands} * thread / threads_;
            const std::int64_t end = std::int64_t{bands} * (thread + 1) / threads_;
            shares_[thread].word.store(run_ << (2 * bandBits) | static_cast<std::uint64_t>(end) << bandBits |
                                           static_cast<std::uint64_t>(first),
                                       std::memory_order_relaxed);
        }
        // Sequentially consistent with the sleepers' count: either a worker going to sleep sees
        // this run, or this thread sees the worker asleep and wakes it.
        published_.store(run_, std::memory_order_seq_cst);
        signal_.fetch_add(1, std::memory_order_seq_cst);
        if (sleepers_.load(std::memory_order_seq_cst) > 0) signal_.notify_all();
        doBands(run_, 0, job, context);
        // The last bands are being drawn; on a busy machine their threads may wait for a core.
        for (int look = 1;; ++look) {
            const std::int32_t finished = finished_.load(std::memory_order_acquire);
            if (finished == bands) break;
            if (look < looksBeforeSleeping) {
                pauseBriefly();
                continue;
            }
            callerAsleep_.store(true, std::memory_order_seq_cst);
            if (finished_.load(std::memory_order_seq_cst) != bands) finished_.wait(finished, std::memory_order_acquire);
            callerAsleep_.store(false, std::memory_order_relaxed);
        }
    }

    // Claims a band of run from share: its next one for its owner, its last one for any other
    // thread; -1 when the share has none left (or belongs to another run).
    std::int32_t claim(std::int32_t share, std::uint64_t run, bool owner) {
        std::atomic<std::uint64_t>& word = shares_[share].word;
        std::uint64_t seen = word.load(std::memory_order_acquire);
        for (;;) {
            if (runOf(seen) != run || nextOf(seen) >= endOf(seen)) return -1;
            const std::uint64_t claimed = owner ? seen + 1 : seen - oneEnd;
            if (word.compare_exchange_weak(seen, claimed, std::memory_order_acq_rel)) {
                return owner ? nextOf(seen) : endOf(seen) - 1;
            }
        }
    }

    // Counts bands finished: once for a thread's own share and once for each band taken from
    // another's, since every thread adding to the count band by band would queue on its line.
    void countFinished(std::int32_t bands) {
        if (bands == 0) return;
        finished_.fetch_add(bands, std::memory_order_seq_cst);
        if (callerAsleep_.load(std::memory_order_seq_cst)) finished_.notify_one();
    }

    // Runs the bands of run in thread's share, then those left in the others' until none is left.
    void doBands(std::uint64_t run, std::int32_t thread, BandJob job, const void* context) {
        std::int32_t own = 0;
        for (std::int32_t band; (band = claim(thread, run, true)) >= 0; ++own) job(context, band);
        countFinished(own);
        for (std::int32_t other = 1; other < threads_; ++other) {
            const std::int32_t share = (thread + other) % threads_;
            for (std::int32_t band; (band = claim(share, run, false)) >= 0;) {
                job(context, band);
                countFinished(1);
            }
        }
    }

    void work(std::uint64_t seen, std::int32_t thread) {
        for (;;) {
            const auto watchUntil = std::chrono::steady_clock::now() + watchBeforeSleeping;
            bool sleep = false;
            for (int spin = 1; published_.load(std::memory_order_acquire) == seen; ++spin) {
                if (stopping_.load(std::memory_order_relaxed)) return;
                if (spin % 64 == 0 && std::chrono::steady_clock::now() > watchUntil) {
                    sleep = true;
                    break;
                }
                pauseBriefly();
            }
            if (sleep && !sleepUntilChanged(seen)) return;
            seen = published_.load(std::memory_order_acquire);
            doBands(seen, thread, job_.load(std::memory_order_relaxed),
                    context_.load(std::memory_order_relaxed));
        }
    }

    // Sleeps until a run after seen is published; false when the workers are to stop. Either
    // this thread sees the new run (or the stop), or the caller sees it asleep and wakes it:
    // the count of sleepers and the run are written and read in one order by both.
    bool sleepUntilChanged(std::uint64_t seen) {
        sleepers_.fetch_add(1, std::memory_order_seq_cst);
        for (;;) {
            const std::uint32_t signal = signal_.load(std::memory_order_seq_cst);
            if (stopping_.load(std::memory_order_seq_cst)) break;
            if (published_.load(std::memory_order_seq_cst) != seen) break;
            signal_.wait(signal, std::memory_order_seq_cst);
        }
        sleepers_.fetch_sub(1, std::memory_order_relaxed);
        return !stopping_.load(std::memory_order_relaxed);
    }

    void stopAll() {
        stopping_.store(true, std::memory_order_seq_cst);
        signal_.fetch_add(1, std::memory_order_seq_cst);
        signal_.notify_all();
        for (std::thread& worker : workers_) worker.join();
        workers_.clear();
        threads_ = 1;
        stopping_.store(false, std::memory_order_relaxed);
        started_ = false;
    }

    std::int32_t wanted_ = 1;
    std::uint64_t run_ = 0;     // the caller's alone
    bool started_ = false;
    std::vector<std::thread> workers_;
    std::int32_t threads_ = 1;   // the caller and its workers; read by them only during a run
    std::atomic<bool> stopping_{false};
    // Each thread's share of the run, on a cache line of its own; the run's number and job, read
    // by every worker as it begins; the count of finished bands, which the caller watches while
    // the others draw, has a cache line of its own too.
    struct alignas(64) Share {
        std::atomic<std::uint64_t> word{0};
    };
    Share shares_[maxDrawingThreads];
    alignas(64) std::atomic<std::uint64_t> published_{0};
    std::atomic<BandJob> job_{nullptr};
    std::atomic<const void*> context_{nullptr};
    std::atomic<std::int32_t> sleepers_{0};
    std::atomic<std::uint32_t> signal_{0};   // changed by every run and the stop, for sleepers
    alignas(64) std::atomic<std::int32_t> finished_{0};
    std::atomic<bool> callerAsleep_{false};   // the caller sleeps on finished_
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

std::int32_t evenBandsFor(std::int32_t rows) {
    const std::int32_t threads = workers.wanted();
    if (threads == 1 || rows <= 1) return 1;
    return std::min(rows, threads);
}

}  // namespace tolvin
