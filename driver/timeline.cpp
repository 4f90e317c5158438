// SPDX-License-Identifier: MIT
#include "driver/timeline.h"

#include "driver/clock.h"
#include "driver/scenes.h"

void (*sceneObserver)(int scene) = nullptr;

void announceScene(int scene) {
    if (sceneObserver) sceneObserver(scene);
}

void beginScene(int scene, FrameClock clock) {
    if (clock == FrameClock::restarts) restartFrameClock();
    announceScene(scene);
}

void playTimeline() {
    playOpeningScenes();
    playTunnelScenes();
    playFinaleScenes();
}
