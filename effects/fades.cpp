// SPDX-License-Identifier: MIT
#include "effects/fades.h"

#include "gfxlib/host.h"
#include "gfxlib/keyboard.h"
#include "gfxlib/palette.h"
#include "gfxlib/ticks.h"

namespace tolvin {

namespace {

void (*escapeRoutine)() = nullptr;

// Waits delay ticks after a step; false when Esc ended the wait (and the escape routine, if
// any, came back). The end is kept in 64 bits, so a start near the top of TickCount's range
// cannot overflow it.
bool waitAfterStep(std::uint8_t delay) {
    const std::int64_t end = std::int64_t{TickCount.load(std::memory_order_relaxed)} + delay;
    while (TickCount.load(std::memory_order_relaxed) < end) {
        if (lastScanCode.load(std::memory_order_relaxed) == scanEsc) {
            if (escapeRoutine) escapeRoutine();
            return false;
        }
        host::idle();
    }
    return true;
}

// Moves every component one unit towards the target per step, from a uniform start value,
// so dark colours arrive before bright ones. upwards: from black, else from white.
void fade(const Palette* target, std::uint8_t delay, bool upwards) {
    std::uint8_t working[768];
    for (std::uint8_t& component : working) component = upwards ? 0 : 63;
    for (int step = 0; step < 64; ++step) {
        int done = 0;
        for (int n = 0; n < 256; ++n) {
            std::uint8_t* entry = working + n * 3;
            const std::uint8_t* goal = target->rgb + n * 3;
            for (int c = 0; c < 3; ++c) {
                if (upwards ? entry[c] < goal[c] : goal[c] < entry[c]) {
                    entry[c] = static_cast<std::uint8_t>(upwards ? entry[c] + 1 : entry[c] - 1);
                } else {
                    ++done;
                }
            }
            setColorRgb(static_cast<std::uint8_t>(n),
                        entry[0] | static_cast<std::uint32_t>(entry[1]) << 8 | static_cast<std::uint32_t>(entry[2]) << 16);
        }
        // The step that moved nothing is the last; it still waits.
        if (!waitAfterStep(delay) || done == 768) return;
    }
}

}  // namespace

void fadeFromBlack(const Palette* target, std::uint8_t delay) {
    fade(target, delay, true);
}

void fadeFromWhite(const Palette* target, std::uint8_t delay) {
    fade(target, delay, false);
}

void setFadeEscape(void (*routine)()) {
    escapeRoutine = routine;
}

}  // namespace tolvin
