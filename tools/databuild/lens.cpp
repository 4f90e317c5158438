// SPDX-License-Identifier: MIT
#include "tools/databuild/lens.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "driver/catalogue.h"

namespace databuild {
namespace {

constexpr double pi = std::numbers::pi;
constexpr int lensSlot = 5;
// The cap's outermost ring, in screen pixels from the centre: its chords stay outside
// lensCapRadius.
constexpr double capEdge = 79;

double radius() { return objectSetup[lensSlot].size; }
constexpr double focalLength = lensFocalLength;

// Screen pixels from the centre of the point of the facing ball at polar angle theta from the
// pole nearest the viewer.
double screenOffsetAt(double theta) {
    return focalLength * radius() * std::sin(theta) / (lensDepth - radius() * std::cos(theta));
}

// The polar angle at which the facing ball's outline lies, where the view grazes it.
double outlineAngle() { return std::acos(radius() / lensDepth); }

double capEdgeAngle() {
    double low = 0, high = outlineAngle();
    for (int i = 0; i < 60; ++i) {
        const double mid = (low + high) / 2;
        (screenOffsetAt(mid) < capEdge ? low : high) = mid;
    }
    return low;
}

// Beyond the cap, the normal's lean from the pole grows evenly with the polar angle, from the
// cap's own lean at its edge to a right angle at the equator.
double beltLean(double theta) {
    const double leanAtEdge = std::asin(capEdge / 128), edge = capEdgeAngle();
    return leanAtEdge + (pi / 2 - leanAtEdge) * (theta - edge) / (pi / 2 - edge);
}

// The point of the unit ball that the ray through screen offset (sx, sy) meets first, the
// ball standing lensDepth ahead with its catalogue size.
V3 pointBehindPixel(double sx, double sy) {
    const V3 d{sx / focalLength, sy / focalLength, 1};
    const double dd = dot(d, d), depth = lensDepth, r = radius();
    const double t = (depth - std::sqrt(depth * depth - dd * (depth * depth - r * r))) / dd;
    return V3{d.x * t, d.y * t, d.z * t - depth} * (1 / r);
}

// A cap vertex at the middle of the pixel nearest to screen offset (sx, sy): its normal's
// 128 n is that offset, so that its texel and its pixel truncate alike.
int addCapVertex(Mesh* mesh, double sx, double sy) {
    sx = std::floor(sx) + 0.5, sy = std::floor(sy) + 0.5;
    const double lateral = std::hypot(sx, sy) / 128;
    return addVertex(mesh, pointBehindPixel(sx, sy), V3{sx / 128, sy / 128, -std::sqrt(1 - lateral * lateral)});
}

int addBeltVertex(Mesh* mesh, double theta, double azimuth) {
    const double lean = theta >= pi / 2 ? pi / 2 : beltLean(theta);
    const V3 p{std::sin(theta) * std::cos(azimuth), std::sin(theta) * std::sin(azimuth), -std::cos(theta)};
    return addVertex(mesh, p, V3{std::sin(lean) * std::cos(azimuth), std::sin(lean) * std::sin(azimuth), -std::cos(lean)});
}

// Triangles between two rings of vertices around the z axis, walking both by azimuth.
void joinRings(Mesh* mesh, std::vector<int> a, std::vector<int> b) {
    auto azimuth = [&](int v) { return std::atan2(mesh->positions[v].y, mesh->positions[v].x); };
    auto byAzimuth = [&](int p, int q) { return azimuth(p) < azimuth(q); };
    std::sort(a.begin(), a.end(), byAzimuth);
    std::sort(b.begin(), b.end(), byAzimuth);
    auto face = [&](int p, int q, int r) {
        const V3 centre = (mesh->positions[p] + mesh->positions[q] + mesh->positions[r]) * (1.0 / 3);
        addFaceFacing(mesh, p, q, r, centre);
    };
    // A ring's i-th edge runs from vertex i to i + 1; a pole has no edges. Each step takes the
    // next edge of the ring whose next vertex comes first around the axis.
    const int na = static_cast<int>(a.size()), nb = static_cast<int>(b.size());
    const int edgesA = na > 1 ? na : 0, edgesB = nb > 1 ? nb : 0;
    auto angleOf = [&](const std::vector<int>& ring, int k) {
        const int n = static_cast<int>(ring.size());
        return azimuth(ring[k % n]) + 2 * pi * (k / n);
    };
    for (int i = 0, j = 0; i < edgesA || j < edgesB;) {
        const bool takeA = j >= edgesB || (i < edgesA && angleOf(a, i + 1) <= angleOf(b, j + 1));
        if (takeA) {
            face(a[i % na], a[(i + 1) % na], b[j % nb]);
            ++i;
        } else {
            face(a[i % na], b[(j + 1) % nb], b[j % nb]);
            ++j;
        }
    }
}

}  // namespace

double lensScreenOffset(double texels) {
    const double r = std::fabs(texels);
    if (r <= capEdge) return texels;
    const double lean = std::asin(std::min(1.0, r / 128)), leanAtEdge = std::asin(capEdge / 128), edge = capEdgeAngle();
    const double theta = std::min(outlineAngle(), edge + (lean - leanAtEdge) * (pi / 2 - edge) / (pi / 2 - leanAtEdge));
    return std::copysign(screenOffsetAt(theta), texels);
}

double lensScreenRows(double v0, double v1) { return lensScreenOffset(v1 - 128) - lensScreenOffset(v0 - 128); }

Mesh lensMesh() {
    // The cap nearer the viewer at the scene's start, ring by ring: its rings in screen pixels,
    // the belt's in polar angle, the outline among them.
    struct Ring {
        double at;   // screen pixels for the cap, polar angle for the belt
        int count;
        bool cap;
    };
    const Ring rings[] = {{0, 1, true},    {26, 8, true},  {52, 16, true}, {capEdge, 16, true},
                          {58 * pi / 180, 20, false}, {outlineAngle(), 24, false}};
    Mesh m;
    std::vector<std::vector<int>> front;
    for (std::size_t k = 0; k < std::size(rings); ++k) {
        const Ring& ring = rings[k];
        std::vector<int> ids;
        for (int i = 0; i < ring.count; ++i) {
            const double azimuth = 2 * pi * (i + 0.5 * (k % 2)) / ring.count;
            ids.push_back(ring.cap ? addCapVertex(&m, ring.at * std::cos(azimuth), ring.at * std::sin(azimuth))
                                   : addBeltVertex(&m, ring.at, azimuth));
        }
        front.push_back(ids);
    }
    std::vector<int> equator;
    for (int i = 0; i < 24; ++i) equator.push_back(addBeltVertex(&m, pi / 2, 2 * pi * i / 24));
    // The far cap is the near one turned half about y: the scene turns the ball half about x
    // and half about z together, which is that same turn, so the far cap faces the viewer then
    // exactly as the near one did.
    std::vector<std::vector<int>> back;
    for (const std::vector<int>& ring : front) {
        std::vector<int> ids;
        for (int v : ring) {
            const V3 p = m.positions[v], n = m.normals[v];
            ids.push_back(addVertex(&m, V3{-p.x, p.y, -p.z}, V3{-n.x, n.y, -n.z}));
        }
        back.push_back(ids);
    }
    for (const auto* half : {&front, &back}) {
        for (std::size_t k = 0; k + 1 < half->size(); ++k) joinRings(&m, (*half)[k], (*half)[k + 1]);
        joinRings(&m, half->back(), equator);
    }
    return m;
}

}  // namespace databuild
