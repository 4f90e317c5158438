// SPDX-License-Identifier: MIT
#include "hosts/recorder/frame_files.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>
#include <unistd.h>

#include "gfxlib/program.h"
#include "gfxlib/scanout.h"
#include "hosts/recorder/guarded_writes.h"
#include "hosts/recorder/png_writer.h"

namespace tolvin {

namespace {

// Copies pictures into a bounded queue, encodes them as PNG on worker threads and writes the files
// in the order they were queued. frameFilesAdd gives each Job its order, work encodes it outside
// the lock, and the job then waits until written reaches that order. One mutex and one condition
// variable per series guard the queue, the counters and the failed flag. A series is opened by
// frameFilesStart and closed by frameFilesFinish, which lets the workers empty the queue before it
// joins them.
struct Job {
    std::uint64_t number = 0;
    std::uint64_t order = 0;        // place in the queue: files are written in this order
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    std::uint8_t dac[768] = {};
};

// The condition variable serves three kinds of waiter: workers without a job, workers waiting for
// their turn to write, and frameFilesAdd waiting for room. That is why changes are announced with
// notify_all; waking a single thread could pick one that cannot go on.
struct FrameFiles {
    bool active = false;
    std::string folder;
    const char* stem = "frame";       // the files' names: stem-NNNNNN.png
    std::vector<std::thread> workers;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> waiting;          // copied, not yet taken by a worker
    // Goes up when a job is queued and down when its turn has passed, so jobs still in waiting are
    // counted too.
    std::size_t inFlight = 0;         // taken, not yet written
    std::size_t limit = 8;            // frames held at once
    std::uint64_t queued = 0;         // jobs queued so far
    std::uint64_t written = 0;        // jobs whose turn to write has passed
    bool stop = false;
    bool failed = false;
};

// The file each series is writing now (one at a time, in frame order), for a signal that ends
// the recorder at once: a picture cut off is removed. Lock-free, for the signal handler.
struct FileBeingWritten {
    char path[4096] = {};
    std::atomic<bool> writing{false};
};

FileBeingWritten beingWritten[2];

// Each series has its own lock, queue and workers, kept for the life of the process. The threads
// must be joined by frameFilesFinish before the process exits, since destroying a running
// std::thread ends the program.
FrameFiles& files(FrameSeries series) {
    static FrameFiles shown;
    static FrameFiles retraces;
    return series == FrameSeries::retraces ? retraces : shown;
}

FileBeingWritten& beingWrittenBy(const FrameFiles* f) {
    return beingWritten[f == &files(FrameSeries::retraces) ? 1 : 0];
}

const char* stemOf(FrameSeries series) {
    return series == FrameSeries::retraces ? "retrace" : "frame";
}

void work(FrameFiles* f) {
    std::vector<std::uint8_t> png;
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> guard(f->mutex);
            f->changed.wait(guard, [&] { return f->stop || !f->waiting.empty(); });
            if (f->waiting.empty()) return;
            job = std::move(f->waiting.front());
            f->waiting.pop_front();
        }
        char name[40];
        std::snprintf(name, sizeof name, "/%s-%06llu.png", f->stem, static_cast<unsigned long long>(job.number));
        std::string error;
        bool encoded = false;
        try {
            const ScanoutView view{job.pixels.data(), job.width, job.height, job.width};
            encoded = encodeFramePng(view, job.dac, &png, &error);
        } catch (const std::bad_alloc&) {
            encoded = false;
        }
        std::unique_lock<std::mutex> guard(f->mutex);
        // The files go out in frame order: this one waits for those before it.
        f->changed.wait(guard, [&] { return f->written == job.order; });
        if (!f->failed) {
            guard.unlock();
            bool ok = false;
            FileBeingWritten& now = beingWrittenBy(f);
            const std::size_t folderLength = std::min(f->folder.size(), sizeof now.path - sizeof name);
            std::copy_n(f->folder.data(), folderLength, now.path);
            std::copy_n(name, sizeof name, now.path + folderLength);
            // Once a second signal has stopped the writes, this picture is not begun: the
            // recorder is ending, and a file begun now would be left cut off.
            const bool begun = beginGuardedWrite();
            if (begun) {
                now.writing = true;
                try {
                    ok = encoded && writeWholeFile((f->folder + name).c_str(), png, &error);
                } catch (const std::bad_alloc&) {
                    encoded = false;
                }
                now.writing = false;
                endGuardedWrite();
            }
            if (!begun) {
                // Nothing to say: the recorder is stopping at once.
            } else if (!ok && encoded) {
                std::fprintf(stderr, "%s: %s\n", programName(), error.c_str());   // it names the file
            } else if (!ok) {
                // Put together without allocating: memory may be what ran out.
                std::fprintf(stderr, "%s: %s%s: %s\n", programName(), f->folder.c_str(), name,
                             error.empty() ? "out of memory" : error.c_str());
            }
            guard.lock();
            if (!ok) f->failed = true;
        }
        ++f->written;
        --f->inFlight;
        f->changed.notify_all();
    }
}

}  // namespace

void frameFilesStart(FrameSeries series, const std::string& folder, int workers) {
    FrameFiles& f = files(series);
    // Ends a run still open on this series. Its workers are joined by then, so the fields below
    // can be set without the lock, and they must be set before new workers start.
    frameFilesFinish(series);
    f.folder = folder;
    f.stem = stemOf(series);
    // Two pictures for each requested worker, one to encode and one in reserve: 4 workers allow 8
    // in flight.
    f.limit = static_cast<std::size_t>(std::max(workers, 1)) * 2;
    f.queued = f.written = 0;
    f.failed = false;
    f.stop = false;
    f.active = true;
    // Workers the system cannot give are done without; with none the files are written as the
    // frames are shown.
    for (int i = 0; i < std::max(workers, 1); ++i) {
        try {
            f.workers.emplace_back(work, &f);
        } catch (const std::system_error&) {
            break;
        }
    }
}

bool frameFilesAdd(FrameSeries series, std::uint64_t number, const ScanoutView& view, const std::uint8_t dac[768]) {
    FrameFiles& f = files(series);
    if (!f.active || !view.pixels || view.width <= 0 || view.height <= 0) return false;
    Job job;
    job.number = number;
    job.width = view.width;
    job.height = view.height;
    try {
        job.pixels.resize(static_cast<std::size_t>(view.width) * static_cast<std::size_t>(view.height));
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: %s/%s-%06llu.png: out of memory\n", programName(), f.folder.c_str(), f.stem,
                     static_cast<unsigned long long>(number));
        std::lock_guard<std::mutex> guard(f.mutex);
        f.failed = true;
        f.changed.notify_all();
        return false;
    }
    scanoutToPacked(view, job.pixels.data());
    std::copy_n(dac, 768, job.dac);
    std::unique_lock<std::mutex> guard(f.mutex);
    f.changed.wait(guard, [&] { return f.failed || f.inFlight < f.limit; });
    if (f.failed) return false;
    job.order = f.queued;
    try {
        f.waiting.push_back(std::move(job));
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: %s/%s-%06llu.png: out of memory\n", programName(), f.folder.c_str(), f.stem,
                     static_cast<unsigned long long>(number));
        f.failed = true;
        f.changed.notify_all();
        return false;
    }
    ++f.queued;
    ++f.inFlight;
    f.changed.notify_all();
    if (f.workers.empty()) {
        guard.unlock();
        f.stop = true;   // the queue is worked off here, and the call returns when it is empty
        work(&f);
        f.stop = false;
        return !f.failed;
    }
    return true;
}

bool frameFilesFinish(FrameSeries series) {
    FrameFiles& f = files(series);
    if (!f.active) return true;
    {
        std::lock_guard<std::mutex> guard(f.mutex);
        f.stop = true;
    }
    f.changed.notify_all();
    for (std::thread& worker : f.workers) worker.join();
    f.workers.clear();
    f.active = false;
    return !f.failed;
}

void frameFilesAbandonNow() {
    for (FileBeingWritten& now : beingWritten) {
        if (now.writing.exchange(false)) unlink(now.path);
    }
}

}  // namespace tolvin
