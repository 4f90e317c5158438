// SPDX-License-Identifier: MIT
// The text panel's lens (textPanelObject): a plain mirror ball. The engine reflects by the vertex normals,
// 128 texels to a unit of the normal's lean, and a ball held three of its radii from the camera
// shows its middle 128 pixels to a unit of lean as well: the middle of the panel's texture comes
// out one texel to a pixel, at every turn, for a ball's reflection does not change as it turns.
// Normals bent to magnify the lettering would make it swell, shear and break as the ball
// tumbles; the engine's spans, which start on whole texels, keep a shape only where a texel
// stays a pixel.
#pragma once

#include "tools/databuild/mesh.h"

namespace databuild {

// Where the text-panel scene holds the lens: straight ahead of the camera, this deep; and the
// distance of the engine's projection plane in the demo's 320 x 200 mode.
constexpr double lensDepth = 60;
constexpr double lensFocalLength = 256;
// Screen pixels (texels alike) around the screen's centre within which the ball shows its
// texture evenly, at nearly a texel to a pixel (no fewer than 0.88 pixels a texel): the
// lettering stays inside.
constexpr int lensEvenRadius = 76;

// The screen offset from the centre at which texel offset `texels` from the texture's middle
// shows, along any line through the middle; the rim compresses the outer texture.
double lensScreenOffset(double texels);
// Screen rows that texture rows v0..v1 of the panel span down the lens's middle.
double lensScreenRows(double v0, double v1);

Mesh lensMesh();

}  // namespace databuild
