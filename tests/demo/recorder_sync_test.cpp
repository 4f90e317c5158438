// SPDX-License-Identifier: MIT
// Sync marks reach SyncValue at the time of their row, seen through the recorder's trace: the
// demo runs with the real data.dat and a small song whose W marks sit at known rows.
#include <gtest/gtest.h>


#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../sound/xm_writer.h"
#include "recorder_run.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path buildDir = TOLVIN_BUILD_DIR;

// Speed 6 at 125 BPM: a row lasts 6 x 2.5 / 125 s = 12 ticks.
constexpr int ticksPerRow = 12;

struct Mark {
    int order;   // which pattern of the song: 0 the first, 1 the second
    int row;
    int value;
};

TEST(RecorderSync, SyncValueTakesEachMarkAtItsRowsTime) {
    if (!fs::exists(buildDir / "data.dat")) GTEST_SKIP() << "build/data.dat is not built";
    const demotest::ScratchFolder scratch("tolvin-sync");
    ASSERT_TRUE(scratch.made());
    const fs::path& folder = scratch.path();
    fs::create_symlink(buildDir / "data.dat", folder / "data.dat");

    // Values below 5 keep the first scene running, so the run ends on the recorder's guard.
    const Mark marks[] = {{0, 16, 1}, {0, 40, 2}, {1, 8, 3}, {1, 33, 4}};
    xmtest::Song song;
    song.orders = {0, 1};
    song.patterns.resize(2);
    for (const Mark& mark : marks) {
        xmtest::Cell& cell = song.patterns[mark.order].at(mark.row, 2, song.channels);
        cell.effect = 32;
        cell.parameter = static_cast<std::uint8_t>(mark.value);
    }
    const std::vector<std::uint8_t> bytes = xmtest::write(song);
    std::ofstream(folder / "tolvin.xm", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    const demotest::RecorderRun run = demotest::runRecorder(folder, "--trace trace.txt --max-ticks 1500");
    EXPECT_EQ(run.code, 3) << "the guard ends a first scene that never sees sync value 5";

    // The first shown frame that carries each value, against the tick its row starts.
    std::ifstream trace(folder / "trace.txt");
    std::string line;
    std::vector<int> firstTick(5, -1);
    while (std::getline(trace, line)) {
        std::istringstream fields(line);
        long frame = 0, tick = 0, sync = 0;
        if (!(fields >> frame >> tick >> sync)) continue;   // scene lines and the like
        if (sync >= 1 && sync <= 4 && firstTick[sync] < 0) firstTick[sync] = static_cast<int>(tick);
    }
    for (const Mark& mark : marks) {
        const int rowTick = (mark.order * 64 + mark.row) * ticksPerRow;
        // A frame is shown every 1/35 s, so the first frame with the value comes within 3 ticks.
        EXPECT_GE(firstTick[mark.value], rowTick) << "value " << mark.value;
        EXPECT_LE(firstTick[mark.value], rowTick + 3) << "value " << mark.value;
    }
}

}  // namespace
