// SPDX-License-Identifier: MIT
// The reference every per-frame operation is measured against: one 320 x 200 frame copied.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

static void memcpy64000(benchmark::State& state) {
    std::vector<std::uint8_t> source(64000, 7), destination(64000);
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), 64000);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_pixel"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 64000, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * 64000);
}
BENCHMARK(memcpy64000);
