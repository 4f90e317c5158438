// SPDX-License-Identifier: MIT
#include "tools/databuild/sliding_ship.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "tools/databuild/shapes.h"

namespace databuild {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double lean = 0.6;

V3 average(const std::vector<V3>& ring) {
    V3 sum{};
    for (const V3& p : ring) sum = sum + p;
    return sum * (1.0 / static_cast<double>(ring.size()));
}

// Facets between two rings of as many points, each facing away from the line through the
// rings' middles; `closed` joins the last point to the first.
void loft(Mesh* m, const std::vector<V3>& a, const std::vector<V3>& b, bool closed) {
    const V3 middle = (average(a) + average(b)) * 0.5;
    const int n = static_cast<int>(a.size());
    for (int i = 0; i + (closed ? 0 : 1) < n; ++i) {
        const int j = (i + 1) % n;
        const V3 quad = (a[i] + a[j] + b[i] + b[j]) * 0.25;
        const V3 out = quad - V3{quad.x, middle.y, middle.z} + (quad - middle) * 0.05;
        addFacet(m, a[i], a[j], b[j], out, {}, lean);
        addFacet(m, a[i], b[j], b[i], out, {}, lean);
    }
}

// Facets from a ring to a point on its axis.
void cone(Mesh* m, const std::vector<V3>& ring, V3 apex, bool closed) {
    const V3 middle = average(ring);
    const int n = static_cast<int>(ring.size());
    for (int i = 0; i + (closed ? 0 : 1) < n; ++i) {
        const int j = (i + 1) % n;
        const V3 mid = (ring[i] + ring[j] + apex) * (1.0 / 3);
        addFacet(m, apex, ring[i], ring[j], mid - V3{mid.x, middle.y, middle.z} + (apex - middle) * 0.2, {}, lean);
    }
}

// A round section about the x axis at x, centred at (y, z), half-width w, height above its
// centre `top` and below it `belly`, `sides` points starting at the side.
std::vector<V3> section(double x, double y, double z, double w, double top, double belly, int sides) {
    std::vector<V3> ring;
    for (int j = 0; j < sides; ++j) {
        const double a = 2 * pi * j / sides;
        const double s = std::sin(a);
        ring.push_back({x, y + (s < 0 ? top : belly) * s, z + w * std::cos(a)});
    }
    return ring;
}

// A thin wing or fin between a root and a tip chord: leading edge, upper ridge, trailing
// edge, lower ridge; `thick` is the ridge's offset along `across`.
std::vector<V3> chord(V3 lead, V3 trail, V3 across, double thick) {
    const V3 ridge = lead * 0.55 + trail * 0.45;
    return {lead, ridge + across * -thick, trail, ridge + across * thick};
}

}  // namespace

ShipParts fighterShip() {
    ShipParts s;
    // The fuselage, nose to tail: stations of x, half-width, height above, depth below.
    struct Station {
        double x, w, top, belly;
    };
    const std::vector<Station> body = {{0.78, 0.06, 0.05, 0.04}, {0.5, 0.13, 0.11, 0.08}, {0.15, 0.17, 0.13, 0.1},
                                       {-0.35, 0.18, 0.12, 0.11}, {-0.75, 0.15, 0.1, 0.1}, {-0.9, 0.11, 0.08, 0.08}};
    std::vector<std::vector<V3>> rings;
    for (const Station& st : body) rings.push_back(section(st.x, 0, 0, st.w, st.top, st.belly, 8));
    cone(&s.gold, rings.front(), {0.97, 0.01, 0}, true);
    for (std::size_t k = 0; k + 1 < rings.size(); ++k) loft(&s.gold, rings[k], rings[k + 1], true);
    // The main nozzle: the tail end glows.
    cone(&s.flame, rings.back(), {-0.98, 0, 0}, true);

    // The canopy: a bubble on the fuselage's back behind the nose, open underneath, where
    // the fuselage hides it.
    auto canopyRing = [](double x, double base, double w, double h) {
        std::vector<V3> ring;
        for (int j = 0; j <= 4; ++j) {
            const double a = pi * j / 4;
            ring.push_back({x, base - h * std::sin(a), w * std::cos(a)});
        }
        return ring;
    };
    const std::vector<V3> c0 = canopyRing(0.44, -0.09, 0.075, 0.07), c1 = canopyRing(0.26, -0.1, 0.085, 0.08);
    cone(&s.glass, c0, {0.62, -0.06, 0}, false);
    loft(&s.glass, c0, c1, false);
    cone(&s.glass, c1, {0.06, -0.12, 0}, false);

    // Swept wings from the fuselage's sides, the tips cut square.
    for (double side : {1.0, -1.0}) {
        const V3 up{0, 1, 0};
        const std::vector<V3> root = chord({0.32, 0.01, 0.16 * side}, {-0.8, 0.01, 0.16 * side}, up, 0.045);
        const std::vector<V3> tip = chord({-0.4, 0.02, 0.88 * side}, {-0.8, 0.02, 0.88 * side}, up, 0.012);
        loft(&s.gold, root, tip, true);
        addFacet(&s.gold, tip[0], tip[1], tip[2], {0, 0, side}, {}, lean);
        addFacet(&s.gold, tip[0], tip[2], tip[3], {0, 0, side}, {}, lean);
    }
    // A fin on the back over the tail.
    {
        const V3 across{0, 0, 1};
        const std::vector<V3> root = chord({-0.38, -0.1, 0}, {-0.88, -0.08, 0}, across, 0.022);
        const std::vector<V3> tip = chord({-0.74, -0.42, 0}, {-0.94, -0.42, 0}, across, 0.008);
        loft(&s.gold, root, tip, true);
        addFacet(&s.gold, tip[0], tip[1], tip[2], {0, -1, 0}, {}, lean);
        addFacet(&s.gold, tip[0], tip[2], tip[3], {0, -1, 0}, {}, lean);
    }
    // Two engines under the wings' roots, each an intake, a pod and a flame.
    for (double side : {1.0, -1.0}) {
        const double z = 0.27 * side, y = 0.05;
        const std::vector<V3> front = section(-0.12, y, z, 0.065, 0.065, 0.065, 6);
        const std::vector<V3> back = section(-0.82, y, z, 0.07, 0.07, 0.07, 6);
        cone(&s.gold, front, {0.0, y, z}, true);
        loft(&s.gold, front, back, true);
        const std::vector<V3> nozzle = section(-0.9, y, z, 0.055, 0.055, 0.055, 6);
        loft(&s.flame, back, nozzle, true);
        cone(&s.flame, nozzle, {-1.04, y, z}, true);
    }
    return s;
}

Mesh joinShipParts(ShipParts parts) {
    // A normal with the upright part `up` and the rest along its own horizontal direction.
    auto withUpright = [](V3 n, double up) {
        V3 flat{n.x, 0, n.z};
        if (length(flat) < 1e-9) flat = {1, 0, 0};
        return normalised(flat) * std::sqrt(1 - up * up) + V3{0, up, 0};
    };
    for (V3& n : parts.gold.normals) {
        if (std::fabs(n.y) > shipGoldUprightLimit) n = withUpright(n, n.y > 0 ? shipGoldUprightLimit : -shipGoldUprightLimit);
    }
    for (V3& n : parts.glass.normals) n = withUpright(n, shipGlassUpright);
    for (V3& n : parts.flame.normals) n = withUpright(n, shipFlameUpright);
    Mesh m = parts.gold;
    appendMesh(&m, parts.glass);
    appendMesh(&m, parts.flame);
    return m;
}

}  // namespace databuild
