// SPDX-License-Identifier: MIT
#include "driver/timeline.h"

#include "driver/scenes.h"

using namespace tolvin;

// playFinaleScenes must not return, because playTimeline is declared noreturn.
void playTimeline() {
    playOpeningScenes();
    playTunnelScenes();
    playFinaleScenes();
}
