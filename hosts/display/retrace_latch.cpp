// SPDX-License-Identifier: MIT
#include "hosts/display/retrace_latch.h"

namespace tolvin {

void latchFrameShown(RetraceLatch* latch) {
    latch->frameDirty = true;
}

bool latchAtWait(RetraceLatch* latch, std::int64_t boundary, std::uint32_t dac) {
    // A boundary already decided (or one the grid stepped back to while following the
    // display) takes nothing more.
    if (boundary <= latch->handledBoundary) return false;
    latch->handledBoundary = boundary;
    if (!latch->frameDirty && dac == latch->takenDac) return false;
    latch->frameDirty = false;
    latch->takenDac = dac;
    return true;
}

}  // namespace tolvin
