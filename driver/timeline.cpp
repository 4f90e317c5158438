// SPDX-License-Identifier: MIT
#include "driver/timeline.h"

#include "driver/scenes.h"

using namespace tolvin;

void (*sceneObserver)(int scene) = nullptr;

void announceScene(int scene) {
    if (sceneObserver) sceneObserver(scene);
}

void playTimeline() {
    playOpeningScenes();
    playTunnelScenes();
    playFinaleScenes();
}
