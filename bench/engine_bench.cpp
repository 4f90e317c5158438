// SPDX-License-Identifier: MIT
// The 3D engine per frame: two tori (textured and environment-mapped, with an allocation count),
// and each triangle filler on triangles of the demo's usual size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine3d/engine.h"
#include "gfxlib/video.h"
#include "tests/engine3d/kob_writer.h"
#include "tests/engine3d/screen_geometry.h"

using namespace tolvin;

// Every allocation in the program is counted, so a frame that allocates shows in its counter.
namespace {
std::atomic<long> allocations{0};
}
// Kept out of line, so the compiler does not pair the free inside with the new at a call site.
[[gnu::noinline]] void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

std::vector<std::uint8_t> screen(64000);

std::vector<std::uint8_t> pattern(int seed) {
    std::vector<std::uint8_t> texture(65536);
    for (int i = 0; i < 65536; ++i) texture[i] = static_cast<std::uint8_t>((i * 7 + (i >> 8) * 13 + seed) & 255);
    return texture;
}

bool loadModel(const kob::Model& model, std::int32_t slot) {
    kob::TempFile file(kob::chunk(model));
    return file.written && loadObject(file.path.c_str(), slot, 0) == 0;
}

// Two tori of about 1500 polygons, environment-mapped and textured, covering about a third of the
// screen; the demo's own heaviest frame is in demo_frame_bench.cpp.
void twoToriScene(benchmark::State& state) {
    kob::useMode13hGeometry(screen.data());
    if (engineInit(17, 3100, 1) != 0) {
        state.SkipWithError("engine start failed");
        return;
    }
    kob::ensureAngleTables();
    focalLength = 256;
    const std::vector<std::uint8_t> environment = pattern(1), texture = pattern(2);
    if (!loadModel(kob::torus(2.0, 0.8, 40, 14), 0) || !loadModel(kob::torus(2.0, 0.7, 24, 8), 1)) {
        state.SkipWithError("objects did not load");
        return;
    }
    setObjectSize(0, 60);
    setRenderType(0, 3);
    setTexture(0, environment.data());
    setObjectPosition(0, -10, 0, 190);
    setObjectFlags(0, objectShown, 1);
    setObjectSize(1, 36);
    setRenderType(1, 2);
    setTexture(1, texture.data());
    setObjectPosition(1, 60, 10, 160);
    setObjectFlags(1, objectShown, 1);
    setLight(0, -30, 0, 0, 0, 0, 50);
    Camera camera;
    cameraInit(&camera);

    // Each frame clears the screen first, as the demo draws a background under its objects.
    Angle8 turn = 0;
    long polygons = 0, frames = 0, pixels = 0, frameAllocations = 0;
    for (auto _ : state) {
        ++turn;
        setObjectAngles(0, turn, static_cast<Angle8>(turn * 2), 30);
        setObjectAngles(1, 40, static_cast<Angle8>(turn * 3), turn);
        std::fill(screen.begin(), screen.end(), 0);
        const long allocationsBefore = allocations.load(std::memory_order_relaxed);
        renderScene(&camera);
        frameAllocations += allocations.load(std::memory_order_relaxed) - allocationsBefore;
        benchmark::ClobberMemory();
        polygons += drawCount;
        ++frames;
        // The cover is sampled on one frame in 64, outside the timing.
        if ((frames & 63) == 1) {
            state.PauseTiming();
            pixels += std::count_if(screen.begin(), screen.end(), [](std::uint8_t b) { return b != 0; });
            state.ResumeTiming();
        }
    }
    const double n = static_cast<double>(std::max(frames, 1L));
    state.counters["polygons_in_set"] = objectTable[0].polygonCount + objectTable[1].polygonCount;
    state.counters["polygons_drawn"] = static_cast<double>(polygons) / n;
    state.counters["screen_covered"] = static_cast<double>(pixels) / static_cast<double>((frames + 63) / 64) / 64000.0;
    state.counters["allocations_per_frame"] = static_cast<double>(frameAllocations) / n;
    engineRelease();
}
BENCHMARK(twoToriScene)->Unit(benchmark::kMicrosecond);

struct Tri {
    std::int32_t x[3], y[3];
    std::uint8_t a[6];
};

// 256 triangles 10 to 40 pixels a side, scattered over the screen.
std::vector<Tri> typicalTriangles() {
    std::vector<Tri> tris;
    unsigned seed = 99;
    const auto next = [&seed](unsigned n) { return ((seed = seed * 1664525u + 1013904223u) >> 16 & 0x7FFF) % n; };
    for (int i = 0; i < 256; ++i) {
        Tri t{};
        const int size = 10 + static_cast<int>(next(31));
        const int x = static_cast<int>(next(280)), y = static_cast<int>(next(160));
        t.x[0] = x;
        t.y[0] = y;
        t.x[1] = x + size;
        t.y[1] = y + static_cast<int>(next(static_cast<unsigned>(size / 2)));
        t.x[2] = x + static_cast<int>(next(static_cast<unsigned>(size)));
        t.y[2] = y + size;
        for (auto& a : t.a) a = static_cast<std::uint8_t>(next(256));
        tris.push_back(t);
    }
    return tris;
}

template <int Kind>
void filler(benchmark::State& state) {
    kob::useMode13hGeometry(screen.data());
    const std::vector<Tri> tris = typicalTriangles();
    const std::vector<std::uint8_t> texture = pattern(3);
    long pixels = 0;
    for (const Tri& t : tris) pixels += std::abs((t.x[1] - t.x[0]) * (t.y[2] - t.y[0]) - (t.x[2] - t.x[0]) * (t.y[1] - t.y[0])) / 2;
    for (auto _ : state) {
        for (const Tri& t : tris) {
            if constexpr (Kind == 0) {
                fillFlatTriangle(t.x[0], t.y[0], t.x[1], t.y[1], t.x[2], t.y[2], t.a[0]);
            } else if constexpr (Kind == 1) {
                fillGouraudTriangle(t.x[0], t.y[0], t.x[1], t.y[1], t.x[2], t.y[2], t.a[0], t.a[1], t.a[2]);
            } else {
                fillTexturedTriangle(t.x[0], t.y[0], t.x[1], t.y[1], t.x[2], t.y[2], t.a[0], t.a[1], t.a[2],
                                     t.a[3], t.a[4], t.a[5], texture.data());
            }
        }
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_triangle"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(tris.size()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["pixels_per_triangle"] = static_cast<double>(pixels) / static_cast<double>(tris.size());
    state.counters["ns_per_pixel"] = benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(pixels),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(filler<0>)->Name("fillFlatTriangle");
BENCHMARK(filler<1>)->Name("fillGouraudTriangle");
BENCHMARK(filler<2>)->Name("fillTexturedTriangle");

// The floor the texture filler is measured against: nothing but its texel loop, the same
// address arithmetic, over spans of a given length (the flight's heaviest frame averages about
// 8 pixels a span), with no edges, clipping or coverage. 6000 spans of fixed coordinates.
void bareTexelSpans(benchmark::State& state) {
    const auto length = static_cast<std::int32_t>(state.range(0));
    const std::vector<std::uint8_t> texture = pattern(4);
    struct Span {
        std::int32_t offset;
        std::uint32_t u, v, gu, gv;
    };
    std::vector<Span> spans;
    unsigned seed = 5;
    const auto next = [&seed](unsigned n) { return ((seed = seed * 1664525u + 1013904223u) >> 16 & 0x7FFF) % n; };
    for (int i = 0; i < 6000; ++i) {
        spans.push_back({static_cast<std::int32_t>(next(200)) * 320 + static_cast<std::int32_t>(next(320 - 16)),
                         next(256) << 16, next(256) << 16, next(65536) * 2, next(65536) * 2});
    }
    const std::uint8_t* const texels = texture.data();
    for (auto _ : state) {
        for (const Span& span : spans) {
            std::uint8_t* out = screen.data() + span.offset;
            std::uint32_t u = span.u, v = span.v;
            for (std::int32_t k = 0; k < length; ++k, u += span.gu, v += span.gv) {
                out[k] = texels[((v >> 8) & 0xFF00u) | (u >> 16)];
            }
        }
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_pixel"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(spans.size()) * length,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(bareTexelSpans)->Arg(4)->Arg(8)->Arg(16);

}  // namespace
