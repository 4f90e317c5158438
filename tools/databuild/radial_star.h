// SPDX-License-Identifier: MIT
// The star of the radial tunnel (radialStarObject) and the texels of the plasma it reflects.
// The star and the tunnel map one texture, so the star keeps to a band of texel columns
// that holds only its own ramp: a facet samples one texel, the one its normal names, and the
// normals lean so little from the star's axis that, face-on, every facet's texel lies within
// radialStarReach of the texture's centre, and while the star turns to face the viewer (about
// its x axis, its z turn still 0) they stay within that many columns of the middle one.
#pragma once

#include "tools/databuild/indexed_image.h"
#include "tools/databuild/mesh.h"

namespace databuild {

constexpr int radialStarReach = 2;
// The columns of the band, first and last.
constexpr int radialStarFirstColumn = 128 - radialStarReach;
constexpr int radialStarLastColumn = 128 + radialStarReach;

// The star as modelled for an x angle of 64: six points, a dark outline plate behind them.
Mesh radialStar();

// Paints the band into the plasma texture in ramp `ramp` of the image: the facets' metal lit
// from the upper left, the outline's texel in the middle column darkest.
void paintRadialStarBand(ToneImage* image, int ramp);

}  // namespace databuild
