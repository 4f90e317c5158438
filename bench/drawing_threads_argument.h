// SPDX-License-Identifier: MIT
// A benchmark's argument as the number of drawing threads, the caller included, for as long as
// the benchmark runs; one again when it ends.
#pragma once

#include <benchmark/benchmark.h>

#include "gfxlib/drawing_threads.h"

class DrawingThreadsArgument {
public:
    explicit DrawingThreadsArgument(const benchmark::State& state) {
        tolvin::setDrawingThreads(static_cast<std::int32_t>(state.range(0)));
    }
    ~DrawingThreadsArgument() { tolvin::setDrawingThreads(1); }
    DrawingThreadsArgument(const DrawingThreadsArgument&) = delete;
    DrawingThreadsArgument& operator=(const DrawingThreadsArgument&) = delete;
};
