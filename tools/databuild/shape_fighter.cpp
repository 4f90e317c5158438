// SPDX-License-Identifier: MIT
// The ship of the sliding scene: nose along +x, y down, a lofted hull with a canopy hump,
// swept wings, twin fins and two engine bells.
#include <cmath>
#include <numbers>

#include "tools/databuild/shapes.h"

namespace databuild {
namespace {

constexpr double pi = std::numbers::pi;

// A flat slab through the given outline (in x and z), `thickness` deep in y, faceted.
void addSlab(Mesh* mesh, const std::vector<Point2>& outline, double y, double thickness, bool vertical) {
    auto place = [&](Point2 p, double offset) {
        return vertical ? V3{p.x, p.y, y + offset} : V3{p.x, y + offset, p.y};
    };
    const V3 up = vertical ? V3{0, 0, -1} : V3{0, -1, 0};
    const auto triangles = triangulate(outline);
    // The flat panels lean their normals a little more than a gem's facets, for a wider sweep.
    auto facet = [mesh](V3 a, V3 b, V3 c, V3 out) { addFacet(mesh, a, b, c, out, {}, 0.6); };
    for (const auto& t : triangles) {
        facet(place(outline[t[0]], -thickness / 2), place(outline[t[1]], -thickness / 2), place(outline[t[2]], -thickness / 2), up);
        facet(place(outline[t[0]], thickness / 2), place(outline[t[1]], thickness / 2), place(outline[t[2]], thickness / 2), up * -1.0);
    }
    const int n = static_cast<int>(outline.size());
    double cx = 0, cz = 0;
    for (const Point2& p : outline) cx += p.x / n, cz += p.y / n;
    for (int i = 0; i < n; ++i) {
        const Point2 a = outline[i], b = outline[(i + 1) % n];
        const V3 out = place({(a.x + b.x) / 2 - cx, (a.y + b.y) / 2 - cz}, 0) - place({0, 0}, 0);
        facet(place(a, -thickness / 2), place(b, -thickness / 2), place(b, thickness / 2), out);
        facet(place(a, -thickness / 2), place(b, thickness / 2), place(a, thickness / 2), out);
    }
}

}  // namespace

Mesh fighter() {
    Mesh m;
    // The hull: sections along x, each an ellipse flattened in y, with a canopy hump on top.
    const int sections = 16, sides = 12;
    std::vector<int> ring;
    for (int s = 0; s <= sections; ++s) {
        const double t = static_cast<double>(s) / sections;     // 0 tail .. 1 nose
        const double x = -1.0 + 2.2 * t;
        const double width = 0.28 * std::pow(std::sin(pi * (0.15 + 0.85 * t)), 0.7) + 0.02;
        const double canopy = 0.16 * std::exp(-std::pow((t - 0.62) / 0.12, 2));
        for (int j = 0; j < sides; ++j) {
            const double a = 2 * pi * j / sides;
            const double c = std::cos(a), sn = std::sin(a);
            const double top = sn < 0 ? canopy * -sn : 0;   // y down: sin < 0 is the top
            addVertex(&m, {x, width * 0.55 * sn - top, width * c});
        }
    }
    const int tip = addVertex(&m, {1.32, 0, 0});
    const int tail = addVertex(&m, {-1.02, 0, 0});
    for (int s = 0; s < sections; ++s)
        for (int j = 0; j < sides; ++j) {
            const int a = s * sides + j, b = s * sides + (j + 1) % sides;
            const int c = a + sides, d = b + sides;
            const V3 axis{m.positions[a].x, 0, 0};
            addFaceFacing(&m, a, c, d, m.positions[a] + m.positions[d] - axis * 2.0);
            addFaceFacing(&m, a, d, b, m.positions[a] + m.positions[d] - axis * 2.0);
        }
    for (int j = 0; j < sides; ++j) {
        const int a = sections * sides + j, b = sections * sides + (j + 1) % sides;
        addFaceFacing(&m, a, b, tip, {1, 0, 0});
        addFaceFacing(&m, j, (j + 1) % sides, tail, {-1, 0, 0});
    }
    smoothNormals(&m);
    // Swept wings and twin fins, faceted.
    addSlab(&m, {{0.35, 0.18}, {-0.55, 1.15}, {-0.8, 1.15}, {-0.7, 0.18}}, 0.04, 0.05, false);
    addSlab(&m, {{0.35, -0.18}, {-0.7, -0.18}, {-0.8, -1.15}, {-0.55, -1.15}}, 0.04, 0.05, false);
    addSlab(&m, {{-0.35, 0.0}, {-0.85, 0.0}, {-0.98, -0.55}, {-0.78, -0.55}}, 0.16, 0.04, true);
    addSlab(&m, {{-0.35, 0.0}, {-0.85, 0.0}, {-0.98, -0.55}, {-0.78, -0.55}}, -0.16, 0.04, true);
    // Two engine bells under the fins, turned about the ship's length.
    const Mesh upright = lathe({{0.01, 0}, {0.06, 0.01}, {0.075, 0.08}, {0.1, 0.2}, {0.085, 0.21}, {0.02, 0.12}}, 10, 1);
    auto alongShip = [](V3 n) { return normalised(V3{-n.y, n.x, n.z}); };
    for (double side : {-0.13, 0.13}) {
        Mesh bell = upright;
        for (V3& p : bell.positions) p = V3{-0.88 - p.y, 0.03 + p.x * 0.8, side + p.z};
        for (V3& n : bell.normals) n = alongShip(n);
        for (Face& f : bell.faces) f.normal = alongShip(f.normal);
        appendMesh(&m, bell);
    }
    // Banked a little about its length, so that its turns show the top as well as the side.
    const double bank = 0.42, c = std::cos(bank), s = std::sin(bank);
    auto roll = [&](V3 p) { return V3{p.x, p.y * c - p.z * s, p.y * s + p.z * c}; };
    for (V3& p : m.positions) p = roll(p);
    for (V3& n : m.normals) n = roll(n);
    for (Face& f : m.faces) f.normal = roll(f.normal);
    return m;
}

}  // namespace databuild
