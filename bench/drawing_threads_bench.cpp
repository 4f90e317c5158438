// SPDX-License-Identifier: MIT
// What handing bands to the drawing threads costs: a run of a frame's bands of little work,
// either straight after the last one or after a pause as long as the time a frame spends
// outside its bands. The clock on the wall gives the hand-off; process_cpu_per_run, the
// processor time of every thread of the process over a run, shows what the threads burn
// while they wait for the next one.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "bench/drawing_threads_argument.h"

using namespace tolvin;

namespace {

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The caller's own work between runs, on its processor, as a frame's set-up would be.
void workFor(std::chrono::microseconds span) {
    const auto until = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < until) {
    }
}

// Arguments: drawing threads, then the microseconds between runs.
void bandHandOff(benchmark::State& state) {
    const DrawingThreadsArgument threads(state);
    const auto gap = std::chrono::microseconds(state.range(1));
    std::vector<std::uint8_t> rows(200 * 320);
    const std::int32_t bands = bandsFor(200);
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        drawRowsInBands(0, 199, bands, [&](std::int32_t first, std::int32_t last) {
            for (std::int32_t row = first; row <= last; ++row) rows[static_cast<std::size_t>(row) * 320] += 1;
        });
        benchmark::ClobberMemory();
        if (gap.count() > 0) workFor(gap);
    }
    state.counters["process_cpu_per_run"] = benchmark::Counter(
        processCpuSeconds() - cpuBefore, benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(bandHandOff)
    ->ArgsProduct({{1, 2, 4, 8}, {0, 100}})
    ->ArgNames({"threads", "gap_us"})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
