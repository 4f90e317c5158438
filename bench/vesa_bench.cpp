// SPDX-License-Identifier: MIT
// One 640 x 480 frame put on the display by showFrameVesa over each of its three paths:
// banked (five 64 KB window placements), linear copy, and a page flip that copies nothing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "gfxlib/host.h"
#include "gfxlib/plexo.h"
#include "gfxlib/vbe_test_interface.h"

using namespace tolvin;

namespace {

enum Path { banked = 0, linearCopy = 1, flip = 2 };

void noTick() {}

void showFrameVesa640x480(benchmark::State& state) {
    VbeTestCard card;
    if (state.range(0) == banked) card.linearFrameBuffer = false;
    if (state.range(0) == linearCopy) card.memoryBytes = 320u << 10;   // one screen only
    vbeTestUseCard(card);
    if (videoInit(0x101, 0) != 0) {
        state.SkipWithError("no display for the VESA mode");
        return;
    }
    std::memset(backBuffer, 7, std::size_t(screenSize));
    // A flip waits for the retrace; the recorder's virtual clock takes a wait without a running
    // timer for a hang, so one runs (the virtual retrace itself costs no time).
    host::startTimer(10000000, noTick);
    for (auto _ : state) {
        showFrame();
        benchmark::DoNotOptimize(screenBase);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * screenSize);
    host::stopTimer();
    videoClose();
    vbeTestUseCard({});
}

}  // namespace

BENCHMARK(showFrameVesa640x480)->Arg(banked)->Arg(linearCopy)->Arg(flip)->ArgName("path");
