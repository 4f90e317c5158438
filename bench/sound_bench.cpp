// SPDX-License-Identifier: MIT
// Mixing cost of one 100 Hz tick of music (441 stereo frames at 44100 Hz) through the player,
// in the request size the recorder uses. times_real_time: seconds of music mixed per CPU second.
#include <benchmark/benchmark.h>
#include <xmp.h>

#include <string>
#include <vector>

#include "sound/player.h"
#include "tests/sound/xm_writer.h"

using namespace tolvin;

static void mixOneTick(benchmark::State& state) {
    xmtest::Song song;
    song.channels = 8;
    song.squareWave = true;
    xmtest::Pattern pattern;
    pattern.rows = 64;
    for (int channel = 0; channel < song.channels; ++channel) {
        pattern.at(0, channel, song.channels) = {static_cast<std::uint8_t>(37 + channel * 3), 1, 0, 0, 0};
    }
    song.patterns = {pattern};
    const std::vector<std::uint8_t> file = xmtest::write(song);
    xmp_context context = xmp_create_context();
    if (xmp_load_module_from_memory(context, file.data(), static_cast<long>(file.size())) != 0) {
        state.SkipWithError("the benchmark module did not load");
        return;
    }
    std::vector<SyncMark> marks;
    Player player;
    std::string error;
    playerStart(&player, context, &marks, {44100, 2, 16}, true, 64, &error);
    std::vector<std::uint8_t> out(441 * 4);
    for (auto _ : state) {
        playerRender(&player, out.data(), out.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["times_real_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 0.010, benchmark::Counter::kIsRate);
    state.SetItemsProcessed(state.iterations() * 441);
    playerStop(&player);
    xmp_release_module(context);
    xmp_free_context(context);
}
BENCHMARK(mixOneTick);
