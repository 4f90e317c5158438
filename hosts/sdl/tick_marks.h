// SPDX-License-Identifier: MIT
// The sync marks go out with the ticks. The recorder sends a mark with the tick whose samples
// carry its row, just before the tick itself; here a mark waits, once its row has been heard,
// for the timer's next tick, so that a scene sees the mark and that tick together, as the
// recorder shows them. A mark that no tick takes (no timer runs) still goes out a little later.
#pragma once

#include "gfxlib/global_names.h"

namespace tolvin {

// The timer's routine has advanced TickCount: the marks heard by now go out (audio_sdl.cpp).
void sendMarksWithTick();

}  // namespace tolvin
