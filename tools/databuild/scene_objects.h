// The 17 objects of data.dat, each shaped for the scene that shows it.
#pragma once

#include "tools/databuild/mesh.h"

namespace databuild {

// The triangle of the text panel's texture that every face of the dome (slot 4) maps: an
// equilateral one above the text band, so that a face shows it at about a texel a pixel.
struct DomePanel {
    int u[3], v[3];
};
constexpr DomePanel domePanel{{80, 176, 128}, {1, 1, 84}};

// The mesh of an object slot (0..16).
Mesh sceneObject(int slot);

}  // namespace databuild
