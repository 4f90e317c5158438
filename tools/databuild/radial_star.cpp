// SPDX-License-Identifier: MIT
#include "tools/databuild/radial_star.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace databuild {
namespace {

constexpr double pi = std::numbers::pi;

// How far a facet's normal leans from the star's axis: a reflection radialStarReach and a bit
// texels from the centre, never as far as the next column.
constexpr double lean = (radialStarReach + 0.9) / 128.0;

// A flat facet whose three corners carry one normal: the axis `facing` (-1 front, +1 back)
// leaned a little towards `towards`, a direction in the star's plane.
void addFlatFacet(Mesh* m, V3 a, V3 b, V3 c, V3 outward, V3 towards, double facing) {
    const V3 n = normalised(normalised(towards) * lean + V3{0, 0, facing});
    const int i = addVertex(m, a, n), j = addVertex(m, b, n), k = addVertex(m, c, n);
    V3 geometric = normalised(cross(b - a, c - a));
    if (dot(geometric, outward) < 0) {
        m->faces.push_back({{i, k, j}, {}, geometric * -1.0});
    } else {
        m->faces.push_back({{i, j, k}, {}, geometric});
    }
}

}  // namespace

Mesh radialStar() {
    // Modelled in the screen's plane, x right, y down, the front towards -z.
    const int points = 6;
    const double outer = 1.0, inner = 0.42, height = 0.3;
    std::vector<V3> rim, outline;
    for (int k = 0; k < 2 * points; ++k) {
        const double a = pi * k / points - pi / 2;
        const double r = k % 2 == 0 ? outer : inner;
        // The outline stands out about as far at the tips as in the notches.
        const double o = k % 2 == 0 ? outer + 0.09 : inner + 0.05;
        rim.push_back({r * std::cos(a), r * std::sin(a), 0});
        outline.push_back({o * std::cos(a), o * std::sin(a), 0.04});
    }
    Mesh m;
    const V3 front{0, 0, -height}, back{0, 0, height};
    const int n = static_cast<int>(rim.size());
    for (int k = 0; k < n; ++k) {
        const V3 a = rim[k], b = rim[(k + 1) % n];
        // Each facet leans towards the side it faces, so the two faces of a point take
        // texels on opposite sides of the centre and the light parts them.
        const V3 mid = (a + b) * 0.5;
        const V3 across = normalised(cross(b - a, V3{0, 0, 1}));
        const V3 side = dot(across, mid) > 0 ? across : across * -1.0;
        addFlatFacet(&m, front, a, b, mid + V3{0, 0, -height}, side, -1);
        addFlatFacet(&m, back, b, a, mid + V3{0, 0, height}, side, 1);
    }
    // The outline: a plate a little larger than the star, just behind its rim, facing the
    // viewer, its normal the axis itself: the band's darkest texel.
    const int centre = addVertex(&m, {0, 0, 0.04}, {0, 0, -1});
    std::vector<int> ring;
    for (const V3& p : outline) ring.push_back(addVertex(&m, p, {0, 0, -1}));
    for (int k = 0; k < n; ++k) addFaceFacing(&m, centre, ring[k], ring[(k + 1) % n], {0, 0, -1});
    untiltForAngle64(&m);
    return m;
}

void paintRadialStarBand(ToneImage* image, int ramp) {
    // Light from the upper left, on a reflection whose centre is the star's axis.
    const double lx = -0.6, ly = -0.8;
    for (int v = 0; v < 256; ++v) {
        for (int u = radialStarFirstColumn; u <= radialStarLastColumn; ++u) {
            const double du = u - 128, dv = v - 128;
            float tone;
            if (du == 0 && std::fabs(dv) < 1) {
                tone = 0.0f;   // the outline
            } else if (std::fabs(dv) <= radialStarReach) {
                // Face-on: by the direction a facet leans.
                const double d = std::sqrt(du * du + dv * dv);
                tone = static_cast<float>(0.62 + 0.38 * (du * lx + dv * ly) / d);
            } else if (du == 0) {
                tone = 0.25f;   // the outline, and the facets that lean up or down, while the star turns
            } else {
                // Turning towards the viewer: lit by the side, brighter as it comes face-on.
                const double facing = 1 - std::fabs(dv) / 128;
                tone = static_cast<float>(0.45 + 0.3 * (du < 0 ? 1 : -0.3) + 0.2 * facing);
            }
            setTone(image, u, v, ramp, tone);
        }
    }
}

}  // namespace databuild
