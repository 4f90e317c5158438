// SPDX-License-Identifier: MIT
// The fixed sequence of fourteen scenes. It never returns: the last scene ends in exitDemo.
#pragma once

[[noreturn]] void playTimeline();

// Told the number (1 to 14) of each scene as it begins, after its set-up and before its first
// frame. Null in the program; the recorder sets it to mark the scenes in its trace.
extern void (*sceneObserver)(int scene);

void announceScene(int scene);
