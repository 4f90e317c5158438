// SPDX-License-Identifier: MIT
// The text panel's lens (slot 5): a ball whose two caps, whenever one of them faces the viewer,
// show the middle of the panel's texture pixel for texel. The engine reflects by the vertex
// normals, texel 128 + trunc(128 n) of each, and walks spans between whole texels; a cap whose
// vertices lie on the middles of pixels, each with a normal whose 128 n is its own offset from
// the screen's centre, makes every triangle of the cap copy the texture unscaled, so that no
// stroke of the lettering breaks and no texel strays. Around the caps a belt of leaning normals
// sweeps the reflection out to the texture's white ring, which outlines the ball.
#pragma once

#include "tools/databuild/mesh.h"

namespace databuild {

// Where the text-panel scene holds the lens: straight ahead of the camera, this deep; and the
// distance of the engine's projection plane in the demo's 320 x 200 mode.
constexpr double lensDepth = 60;
constexpr double lensFocalLength = 256;
// Screen pixels (texels alike) around the screen's centre inside which a facing cap shows its
// texture unscaled: the lettering stays inside.
constexpr int lensCapRadius = 76;

// The facing lens: the screen offset from the centre at which texel offset `texels` from the
// texture's middle shows, along any line through the middle; the rim compresses the rest.
double lensScreenOffset(double texels);
// Screen rows that texture rows v0..v1 of the panel span down the lens's middle, facing the viewer.
double lensScreenRows(double v0, double v1);

Mesh lensMesh();

}  // namespace databuild
