// SPDX-License-Identifier: MIT
// The recorder's profile of the demo's own work: how long each shown frame took to draw and
// each renderScene took, per scene, in real time on this machine.
#pragma once

#include <cstdint>
#include <cstdio>

namespace tolvin {

// Starts collecting.
void frameProfileStart();
// Stops collecting and forgets everything.
void frameProfileReset();
bool frameProfileActive();

// The scene that the next frames belong to.
void frameProfileScene(int scene);
// The main thread stopped waiting for a tick, or showed a frame: the next frame's drawing may
// begin (a frame loop whose tick has already come goes straight from one to the next).
void frameProfileWaitEnded();
// The main thread began to wait for the retrace: the frame's drawing, if one began, is done.
void frameProfileRetraceWait();
// A frame was shown at tick.
void frameProfileFrameShown(std::int32_t tick);
// One renderScene call took this long and drew this many polygons; the recorder gives it to
// the 3D engine as its renderSceneTimer. Ignored while the profile is not collecting.
void frameProfileRenderTimed(std::uint64_t nanoseconds, std::int32_t polygons);

// Per scene: frames, median, 99th percentile and maximum of the drawing time and of
// renderScene, and the heaviest frame by polygons drawn.
void frameProfilePrint(std::FILE* out);

}  // namespace tolvin
