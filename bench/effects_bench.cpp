// SPDX-License-Identifier: MIT
// One benchmark per per-frame operation of the screen effects, each over a full frame with the
// arguments the scenes pass, reported in nanoseconds per pixel; and the table builders. The
// effects that share their rows among the drawing threads take the number of threads as their
// argument, and are timed by the clock on the wall.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/drawing_threads_argument.h"
#include "effects/particles.h"
#include "effects/picture_effects.h"
#include "effects/plasma.h"
#include "effects/random.h"
#include "effects/tables.h"
#include "effects/vector_unit.h"
#include "effects/water.h"
#include "gfxlib/types.h"
#include "gfxlib/video.h"

using namespace tolvin;

namespace {

// The tables, pictures and frames the effects draw with, built once.
struct Scenery {
    std::vector<std::uint8_t> frame = std::vector<std::uint8_t>(64000);
    std::vector<std::uint8_t> destination = std::vector<std::uint8_t>(64000);
    std::vector<std::uint8_t> picturePixels = std::vector<std::uint8_t>(64000);
    std::vector<std::uint8_t> texturePixels = std::vector<std::uint8_t>(65536);
    std::vector<std::uint8_t> lightMapPixels = std::vector<std::uint8_t>(65536);
    std::vector<std::uint8_t> maskPixels = std::vector<std::uint8_t>(128 * 128);
    std::vector<std::uint8_t> sheetPixels = std::vector<std::uint8_t>(512 * 256);
    std::vector<std::uint8_t> particlePixels = std::vector<std::uint8_t>(218 * 21);
    std::vector<std::int32_t> tunnel = std::vector<std::int32_t>(64000);
    // Each picture points into one of the vectors above. Members are initialised in declaration
    // order, so the vectors must stay declared first, and resizing one later would leave its
    // picture pointing at freed memory.
    Picture picture{320, 200, picturePixels.data()};
    Picture texture{256, 256, texturePixels.data()};
    Picture lightMap{256, 256, lightMapPixels.data()};
    Picture mask{128, 128, maskPixels.data()};
    Picture sheet{512, 256, sheetPixels.data()};
    Picture particlePicture{218, 21, particlePixels.data()};

    Scenery() {
        buildWobbleTable();
        buildSineTables();
        buildLightMap(&lightMap);
        buildTunnelTable(1, tunnel.data());
        // Column XOR three times the row, cut to a byte: at column 5, row 2 this is 5 ^ 6 = 3.
        for (int i = 0; i < 64000; ++i) picturePixels[i] = std::uint8_t((i % 320) ^ (i / 320) * 3);
        for (int i = 0; i < 65536; ++i) texturePixels[i] = std::uint8_t(i ^ (i >> 8));
        // A checkerboard of 9-pixel cells holding 0 or 1: at column 10, row 0 the sum is 1 + 0, so
        // the pixel is set.
        for (int i = 0; i < 128 * 128; ++i) maskPixels[i] = ((i % 128) / 9 + (i / 128) / 9) % 2;
        // Runs of three set and four clear pixels. As 512 leaves 1 when divided by 7, the runs
        // shift by one pixel from row to row.
        for (int i = 0; i < 512 * 256; ++i) sheetPixels[i] = (i % 7) < 3 ? 1 : 0;
        for (int i = 0; i < 218 * 21; ++i) particlePixels[i] = (i % 5) != 0;
        backBuffer = frame.data();
        CurrentTunnelTable = tunnel.data();
    }
};

// Built on the first call and kept until the program ends, so backBuffer and CurrentTunnelTable
// stay valid between benchmarks. The benchmarks call it ahead of their loops, which keeps the
// building out of the timing.
Scenery& scenery() {
    static Scenery instance;
    return instance;
}

// Call it after the loop, when iterations() holds the full count. The inverted rate is time
// divided by pixels: 1000 calls of 64000 pixels in 0.064 s give 0.064 / 64000000 = 1 ns.
void reportPerPixel(benchmark::State& state, double pixelsPerCall) {
    state.counters["ns_per_pixel"] = benchmark::Counter(static_cast<double>(state.iterations()) * pixelsPerCall,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(static_cast<std::int64_t>(static_cast<double>(state.iterations()) * pixelsPerCall));
}

// The benchmarks bear the names of the effects they time. Inside this namespace the plain name
// finds the benchmark, so the call needs its leading :: to reach the effect.
void wobbleDraw(benchmark::State& state) {
    Scenery& s = scenery();
    // Must be a named local: its destructor sets the thread count back to one, so a temporary
    // would undo the setting before the loop began.
    const DrawingThreadsArgument threads(state);
    std::int32_t phase = 0;
    for (auto _ : state) {
        ::wobbleDraw(s.picture.pixels, phase, phase * 3);
        ++phase;
        benchmark::ClobberMemory();
    }
    reportPerPixel(state, 64000);
}

void rotozoomDraw(benchmark::State& state) {
    Scenery& s = scenery();
    const DrawingThreadsArgument threads(state);
    // The scene swings the zoom between 127 and 512 while the picture turns.
    std::int32_t zoom = 256, speed = 9, turn = 0;
    for (auto _ : state) {
        ::rotozoomDraw(&s.picture, s.destination.data(), zoom, std::uint8_t(turn));
        // The first climb goes from 256 by 9 and passes 512 at 517 after 29 frames. The zoom then
        // falls by 3 to 127 in 130 frames, and from there swings between 127 and 514.
        zoom += speed;
        if (zoom > 512) speed = -3;
        if (zoom <= 127) speed = 3;
        // Cut to a byte at the call, so the angle repeats after 128 frames.
        turn += 2;
        benchmark::ClobberMemory();
    }
    reportPerPixel(state, 64000);
}

void tunnelDraw(benchmark::State& state) {
    Scenery& s = scenery();
    const DrawingThreadsArgument threads(state);
    std::uint16_t offset = 0;
    for (auto _ : state) {
        ::tunnelDraw(&s.texture, s.destination.data(), offset);
        // Adds 3 to the low byte and 1 to the high byte, plus a carry when the low byte overflows:
        // 0x55FF is followed by 0x5702. The sum wraps at 16 bits.
        offset = std::uint16_t(offset + 0x0103);
        benchmark::ClobberMemory();
    }
    reportPerPixel(state, 64000);
}

void bumpDraw(benchmark::State& state) {
    Scenery& s = scenery();
    const DrawingThreadsArgument threads(state);
    int tick = 0;
    for (auto _ : state) {
        // The light's ellipse as the last scene moves it.
        ::bumpDraw(&s.picture, &s.lightMap, 160 + (CosineTable[tick & 255] >> 1),
                   100 + (SineTable[tick & 255] >> 2));
        ++tick;
        benchmark::ClobberMemory();
    }
    reportPerPixel(state, 64000);
}

// Registered without an argument, so there is no range(0) to read here and no thread count is set.
void zoomMaskDraw(benchmark::State& state) {
    Scenery& s = scenery();
    std::int32_t scale = 20;
    for (auto _ : state) {
        ::zoomMaskDraw(&s.mask, scale);
        scale = scale >= 255 ? 20 : scale + 1;   // the scene's range
        benchmark::ClobberMemory();
    }
    reportPerPixel(state, 64000);
}

// A frame of the water as its scene draws it: a drop where the two angles point, the wave and
// the picture.
void runWaterFrames(benchmark::State& state, Scenery& s) {
    for (auto _ : state) {
        WaterDropAngleX = std::uint8_t(WaterDropAngleX + 3);
        WaterDropAngleY = std::uint8_t(WaterDropAngleY + 2);
        waterDrop();
        ::waterUpdateDraw(&s.picture);
        benchmark::ClobberMemory();
    }
}

void waterUpdateDraw(benchmark::State& state) {
    Scenery& s = scenery();
    std::memset(WaterField, 0, sizeof WaterField);
    const DrawingThreadsArgument threads(state);
    runWaterFrames(state, s);
    reportPerPixel(state, 64000);
}

// The water on one thread with each vector unit (0 the plain code, 1 the baseline, 2 AVX2, 3
// AVX-512); a unit the processor lacks is reported as such.
void waterByVectorUnit(benchmark::State& state) {
    Scenery& s = scenery();
    std::memset(WaterField, 0, sizeof WaterField);
    const auto unit = static_cast<VectorUnit>(state.range(0));
    if (setVectorUnit(unit) != unit) {
        setVectorUnit(widestVectorUnit());
        state.SkipWithError("this processor has no such vector unit");
        return;
    }
    runWaterFrames(state, s);
    setVectorUnit(widestVectorUnit());
    reportPerPixel(state, 64000);
}

void plasmaDraw(benchmark::State& state) {
    Scenery& s = scenery();
    std::int32_t time = 0;
    for (auto _ : state) {
        ::plasmaDraw(s.destination.data(), 320, 200, 320, time++);
        benchmark::ClobberMemory();
    }
    reportPerPixel(state, 64000);
}

// Per particle: the draw plots 4756 records' worth of a 218 x 21 picture into the frame.
void particlesDraw(benchmark::State& state) {
    Scenery& s = scenery();
    RandomState = 0;
    if (!succeeded(particlesInit(&s.particlePicture))) {
        state.SkipWithError("particlesInit refused the particle picture");
        return;
    }
    for (int step = 0; step < 64; ++step) particlesStep();
    for (auto _ : state) {
        ::particlesDraw();
        benchmark::ClobberMemory();
    }
    reportPerPixel(state, ParticleCount);
}

// Per texel of a whole 256 x 256 texture stamped from the sheet.
void stampRect(benchmark::State& state) {
    // The target is the shared texture that the tunnel benchmark reads, so a tunnel run after this
    // one may not see the pattern the constructor wrote.
    Scenery& s = scenery();
    for (auto _ : state) {
        ::stampRect(&s.sheet, s.texturePixels.data(), 100, 0, 355, 255, 0, 0, 191);
        benchmark::ClobberMemory();
    }
    reportPerPixel(state, 65536);
}

// The light map and tunnel tables go into local buffers, leaving the shared ones alone, and these
// are allocated before the loop so that allocation is not timed.
void tableBuilders(benchmark::State& state) {
    std::vector<std::uint8_t> map(65536);
    Picture lightMap{256, 256, map.data()};
    std::vector<std::int32_t> depth(64000), radius(64000);
    for (auto _ : state) {
        buildWobbleTable();
        buildSineTables();
        buildAngleTables();
        buildLightMap(&lightMap);
        buildTunnelTable(1, depth.data());
        buildTunnelTable(0, radius.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel("all builders, one start-up");
}

}  // namespace

// Threads, the caller included.
#define BANDED_BENCHMARK(effect) BENCHMARK(effect)->ArgName("threads")->Arg(1)->Arg(8)->UseRealTime()
BANDED_BENCHMARK(wobbleDraw);
BANDED_BENCHMARK(rotozoomDraw);
BANDED_BENCHMARK(tunnelDraw);
BANDED_BENCHMARK(bumpDraw);
BENCHMARK(zoomMaskDraw);
BANDED_BENCHMARK(waterUpdateDraw);
BENCHMARK(waterByVectorUnit)->ArgName("unit")->DenseRange(0, 3);
BENCHMARK(plasmaDraw);
BENCHMARK(particlesDraw);
BENCHMARK(stampRect);
BENCHMARK(tableBuilders)->Unit(benchmark::kMillisecond);
