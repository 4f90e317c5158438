// SPDX-License-Identifier: MIT
#include "tools/databuild/lens.h"

#include <algorithm>
#include <cmath>

#include "driver/catalogue.h"
#include "tools/databuild/shapes.h"

using namespace tolvin;

namespace databuild {
namespace {

double radius() { return objectSetup[textPanelObject].size; }

}  // namespace

double lensScreenOffset(double texels) {
    // The normal that picks this texel leans by theta; the ball's point with that normal lies
    // at polar angle theta from the pole nearest the viewer, short of the outline.
    const double theta = std::min(std::asin(std::min(1.0, std::fabs(texels) / 128)), std::acos(radius() / lensDepth));
    const double offset = lensFocalLength * radius() * std::sin(theta) / (lensDepth - radius() * std::cos(theta));
    return std::copysign(offset, texels);
}

double lensScreenRows(double v0, double v1) { return lensScreenOffset(v1 - 128) - lensScreenOffset(v0 - 128); }

Mesh lensMesh() {
    Mesh m = icosphere(2);
    fitRadius(&m, 1);
    return m;
}

}  // namespace databuild
