// SPDX-License-Identifier: MIT
// The craft of the sliding scene (slidingShipObject): a fighter of gold with a glass canopy and
// two engines that burn. The scene turns it only about the upright, which leaves the upright
// part of every view-space normal as it is: so the canopy and the flames, whose normals keep
// an upright part of their own, each reflect one row of the gold texture, a row that no
// gold normal reaches, painted in a ramp of their own.
#pragma once

#include "tools/databuild/mesh.h"

namespace databuild {

// The upright part (y, down) of the normals of each material, and the texture row it picks.
constexpr double shipGlassUpright = 0.96;    // the canopy, row 250
constexpr double shipFlameUpright = -0.96;   // the flames and nozzles, row 6
constexpr double shipGoldUprightLimit = 0.9; // the gold keeps within rows 13 to 243
// The texture row a normal with this upright part picks, as the engine works it out.
constexpr int envRowOf(double upright) { return static_cast<int>(128.0 * upright) + 128; }

// The fighter with its nose along +x, y down, wings along z, its parts apart: the normals of
// each are set once the ship is placed, by joinShipParts.
struct ShipParts {
    Mesh gold, glass, flame;
};
ShipParts fighterShip();
// The normals of the placed parts, each material in its rows; then the parts as one mesh.
Mesh joinShipParts(ShipParts parts);

}  // namespace databuild
