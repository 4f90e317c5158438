// SPDX-License-Identifier: MIT
// first-scene: the scene in a window, over the SDL2 host, until Esc (or the window is closed).
#include "first_scene.h"

int main() {
    return playFirstScene(0);
}
