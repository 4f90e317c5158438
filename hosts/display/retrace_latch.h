// SPDX-License-Identifier: MIT
// When the real-time display takes a new picture from the program. A retrace shows the screen
// as the program leaves it at that instant: everything it does between waking at a boundary and
// its next wait (the frame shown, the palette set after it) goes out together, as a VGA card
// shows a frame and the DAC written in the same retrace, and as the recorder records it. So a
// retrace's picture is taken at the program's first wait after the boundary, never at showFrame.
#pragma once

#include <cstdint>

namespace tolvin {

struct RetraceLatch {
    std::int64_t handledBoundary = -1;   // the last boundary whose picture was decided
    bool frameDirty = true;              // showFrame put up a frame since the last picture taken
    std::uint32_t takenDac = 0;          // dacGeneration() of the last picture taken
};

// showFrame has put a new frame into visible memory; it waits for the program's next wait.
void latchFrameShown(RetraceLatch* latch);

// The program waits, boundary being the latest retrace boundary passed and dac the DAC's
// generation. True when a new picture is due now: the first wait after a boundary, with the
// frame or the DAC changed since the last picture. Changes made after that wait belong to the
// next boundary's picture.
bool latchAtWait(RetraceLatch* latch, std::int64_t boundary, std::uint32_t dac);

}  // namespace tolvin
