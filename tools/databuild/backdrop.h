// SPDX-License-Identifier: MIT
// The text panel's backdrop (panelBackdropObject), textured from the corners of the panel's texture that the
// lens never shows: a night sky all around the viewer, which the scene never clears, and inside
// it a large star of fourteen spikes, turning behind the lens. Textured faces take no light in the
// engine, so the star's light is in its texture: each face maps a flat patch of the tone its
// facing gives it, from a light above and to the left of the viewer at the scene's start.
#pragma once

#include "tools/databuild/mesh.h"

namespace databuild {

// Where the text-panel scene holds the backdrop: straight ahead, this deep.
constexpr double backdropDepth = 450;

// A triangle of the 256 x 256 texture, corner by corner.
struct TextureTriangle {
    int u[3], v[3];
};

// The sky: two stretches of cloud, in the texture's top-left and bottom-right corners.
constexpr int skyPanelCount = 2;
constexpr TextureTriangle skyPanels[skyPanelCount] = {
    {{0, 72, 0}, {0, 0, 72}},
    {{255, 183, 255}, {255, 255, 183}},
};

// The star's patches, in the other two corners, each a square of patchSize texels filled with one
// tone; tone 0 is the darkest, starToneCount - 1 the brightest.
constexpr int patchSize = 11;
int starToneCount();
struct PatchSquare {
    int u, v;   // top-left texel
};
PatchSquare starPatch(int tone);
float starPatchTone(int tone);   // 0..1 of the star's ramp

// The star's tip and body radii, against the sky's radius of 1.
constexpr double starTipRadius = 0.5;
constexpr double starBodyRadius = 0.24;
// The tone a face of the star takes for its outward normal (engine frame, y down).
float starLight(V3 normal);

Mesh backdropMesh();

}  // namespace databuild
