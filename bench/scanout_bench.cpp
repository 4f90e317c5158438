// SPDX-License-Identifier: MIT
// What the hosts do with every shown frame: the scan-out through the DAC, the trace hash and
// (in the recorder) the PNG file.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "hosts/recorder/png_writer.h"
#include "gfxlib/scanout.h"
#include "hosts/recorder/frame_hash.h"

using namespace tolvin;

namespace {

struct TestFrame {
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(64000);
    std::uint8_t dac[768];
    TestFrame() {
        for (int i = 0; i < 64000; ++i) pixels[i] = static_cast<std::uint8_t>((i % 320 + i / 320) * 7);
        for (int i = 0; i < 768; ++i) dac[i] = static_cast<std::uint8_t>(i * 5 % 64);
    }
    ScanoutView view() const { return {pixels.data(), 320, 200, 320}; }
};

void scanoutToArgb320x200(benchmark::State& state) {
    const TestFrame frame;
    std::vector<std::uint32_t> target(64000);
    for (auto _ : state) {
        std::uint32_t colours[256];
        dacToArgb(frame.dac, colours);
        scanoutToArgb(frame.view(), colours, target.data(), 320 * 4);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 64000);
}
BENCHMARK(scanoutToArgb320x200);

void traceHash320x200(benchmark::State& state) {
    const TestFrame frame;
    for (auto _ : state) benchmark::DoNotOptimize(hashScanout(frame.view()));
    state.SetItemsProcessed(state.iterations() * 64000);
}
BENCHMARK(traceHash320x200);

void framePng320x200(benchmark::State& state) {
    const TestFrame frame;
    // One file per process, so two runs at once do not write over each other.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("tolvin-bench-frame-" + std::to_string(::getpid()) + ".png"))
                                 .string();
    std::string error;
    for (auto _ : state) {
        if (!writeFramePng(path.c_str(), frame.view(), frame.dac, &error)) state.SkipWithError(error.c_str());
    }
    std::filesystem::remove(path);
}
BENCHMARK(framePng320x200)->Unit(benchmark::kMillisecond);

}  // namespace
