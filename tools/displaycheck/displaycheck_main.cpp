// SPDX-License-Identifier: MIT
// tolvin-displaycheck [SECONDS]: opens the demo's window on the real-time host and runs the
// plain frame loop (tick wait, draw, retrace, show) over a moving test picture, so the
// window, the 4:3 scaling, the palette path, the keys and the processor load can be checked
// without the data files. Esc or closing the window ends it; so does the time limit.
#include <cstdio>
#include <cstdlib>

#include "driver/clock.h"
#include "gfxlib/program.h"
#include "gfxlib/host.h"
#include "gfxlib/plexo.h"

using namespace tolvin;

namespace {

void tick() {
    onTimerTick();
}

// Diagonal colour bands that move one pixel per tick, a white frame round the edge and a
// grey ramp along the bottom: scaling faults show as uneven bands or a cut-off frame.
void drawTestPicture(std::int32_t ticks) {
    for (int y = 0; y < screenHeight; ++y) {
        std::uint8_t* row = backBuffer + rowOffset[y];
        for (int x = 0; x < screenWidth; ++x) row[x] = static_cast<std::uint8_t>(1 + ((x + y + ticks) >> 3) % 64);
        if (y >= screenHeight - 16) {
            for (int x = 0; x < screenWidth; ++x) row[x] = static_cast<std::uint8_t>(128 + x * 64 / screenWidth);
        }
        row[0] = row[screenWidth - 1] = 255;
    }
    for (int x = 0; x < screenWidth; ++x) backBuffer[x] = backBuffer[rowOffset[screenHeight - 1] + x] = 255;
}

}  // namespace

int main(int argc, char** argv) {
    setProgramIdentity("tolvin-displaycheck", "Tolvin display check", 0, 0);
    // A day at most keeps the limit in ticks well inside TickCount's range.
    const long seconds = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 20;
    if (argc > 2 || seconds <= 0 || seconds > 86400) {
        std::fprintf(stderr, "usage: tolvin-displaycheck [SECONDS]\n");
        return 2;
    }
    const ErrorCode code = videoInit(mode13h, 0);
    if (code != 0) {
        printError("Mode 13h initialization error : ", code);
        consoleFlush();
        return code;
    }
    for (int i = 0; i < 64; ++i) {
        setColor(static_cast<std::uint8_t>(1 + i), static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(63 - i),
                 static_cast<std::uint8_t>((i * 4) & 63));
        setColor(static_cast<std::uint8_t>(128 + i), static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i),
                 static_cast<std::uint8_t>(i));
    }
    setColor(255, 63, 63, 63);
    installKeyboard();
    host::startTimer(10000000, tick);
    std::int32_t frames = 0;
    while (TickCount.load() < seconds * 100 && lastScanCode.load() != scanEsc) {
        waitForTick();
        drawTestPicture(frameTick);
        waitRetrace();
        showFrame();
        ++frames;
    }
    removeKeyboard();
    host::stopTimer();
    videoClose();
    const std::int32_t ticks = TickCount.load();
    std::printf("%d frames in %.2f s: %.1f frames per second\n", frames, ticks / 100.0,
                ticks > 0 ? frames * 100.0 / ticks : 0.0);
    host::exitProcess(0);
}
