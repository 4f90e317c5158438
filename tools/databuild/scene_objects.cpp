// SPDX-License-Identifier: MIT
#include "tools/databuild/scene_objects.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <utility>

#include "tools/databuild/backdrop.h"
#include "tools/databuild/lens.h"
#include "tools/databuild/noise.h"
#include "tools/databuild/radial_star.h"
#include "tools/databuild/shapes.h"
#include "tools/databuild/sliding_ship.h"

namespace databuild {
namespace {

constexpr double pi = std::numbers::pi;

// A mesh turned into the frame whose axes are ex, ey, ez (a right-handed orthonormal set),
// then moved to `at`.
Mesh placed(Mesh m, V3 ex, V3 ey, V3 ez, V3 at) {
    auto turn = [&](V3 p) { return ex * p.x + ey * p.y + ez * p.z; };
    for (V3& p : m.positions) p = turn(p) + at;
    for (V3& n : m.normals) n = turn(n);
    for (Face& f : m.faces) f.normal = turn(f.normal);
    return m;
}

// A tube along an open path, each end closed by a flat cap; U runs along the path
// `repeatsU` times, V around.
Mesh openTube(const std::vector<V3>& path, int sides, double radius, int repeatsU) {
    const int n = static_cast<int>(path.size());
    Mesh m;
    V3 normal{};
    for (int i = 0; i < n; ++i) {
        const V3 tangent = normalised(path[std::min(i + 1, n - 1)] - path[std::max(i - 1, 0)]);
        // Frames carried along without turning, as a rope would lie.
        const V3 seed = i == 0 ? (std::fabs(tangent.y) < 0.9 ? V3{0, 1, 0} : V3{1, 0, 0}) : normal;
        normal = normalised(seed - tangent * dot(seed, tangent));
        const V3 side = cross(tangent, normal);
        for (int j = 0; j < sides; ++j) {
            const double a = 2 * pi * j / sides;
            addVertex(&m, path[i] + (normal * std::cos(a) + side * std::sin(a)) * radius);
        }
    }
    auto texelAt = [](double t) { return static_cast<std::uint8_t>(std::clamp(std::lround(t), 0L, 255L)); };
    for (int i = 0; i + 1 < n; ++i) {
        const double u0 = 256.0 * repeatsU * i / (n - 1), u1 = 256.0 * repeatsU * (i + 1) / (n - 1);
        const double base = std::floor(u0 / 256) * 256;
        const std::uint8_t ua = texelAt(u0 - base), ub = texelAt(u1 - base);
        for (int j = 0; j < sides; ++j) {
            const std::uint8_t va = texelAt(255.0 * j / sides), vb = texelAt(255.0 * (j + 1) / sides);
            const int p00 = i * sides + j, p01 = i * sides + (j + 1) % sides, p10 = p00 + sides, p11 = p01 + sides;
            const V3 middle = (path[i] + path[i + 1]) * 0.5;
            const V3 out = (m.positions[p00] + m.positions[p11]) * 0.5 - middle;
            addFaceFacing(&m, p00, p10, p11, out, {ua, va, ub, va, ub, vb});
            addFaceFacing(&m, p00, p11, p01, out, {ua, va, ub, vb, ua, vb});
        }
    }
    smoothNormals(&m);
    for (int end : {0, n - 1}) {
        const V3 away = normalised(path[end] - path[end == 0 ? 1 : n - 2]);
        const int centre = addVertex(&m, path[end], away);
        for (int j = 0; j < sides; ++j) {
            const int a = end * sides + j, b = end * sides + (j + 1) % sides;
            addFaceFacing(&m, centre, a, b, away, {128, 128, 160, 96, 160, 160});
        }
    }
    return m;
}

// Objects 0 and 1 turn about the upright axis at the same rate, object 1 a constant 221
// steps ahead, and object 1 alone also spins about its own x axis. Seen from object 0, the
// rotor's x axis therefore stays put: this direction, in object 0's frame.
V3 rotorAxle() {
    const double a = pi * 221 / 128;
    return {std::cos(a), 0, -std::sin(a)};
}

// gyroscopeStandObject: the stand that holds the rotor (gyroscopeRotorObject, whose centre is 15 units above this
// object's origin; objects 0 and 1 stand at heights -5 and 10): a yoke under the wheel
// whose two arms end in bearings on the rotor's axle, on a slender pedestal. Start-up
// scales the object to a radius of 50; the pedestal's foot, on the axis, sets that radius,
// so everything keeps the size it is modelled with here. Nothing rises above the rotor's
// axle, so the stand stays clear of the top of the screen.
Mesh gyroscopeStand() {
    const V3 axle = rotorAxle(), down{0, 1, 0}, centre{0, -15, 0};
    const double reach = 20.6;   // the rotor's axle tips end 20 from its centre
    std::vector<V3> arc;
    for (int i = 0; i <= 16; ++i) {
        const double t = pi * i / 16;
        arc.push_back(centre + (axle * std::cos(t) + down * std::sin(t)) * reach);
    }
    Mesh stand = openTube(arc, 6, 1.7, 3);
    // The bearings: short barrels on the axle line, one at each arm's end.
    const V3 across = normalised(cross(axle, down));
    for (double side : {1.0, -1.0}) {
        const Mesh barrel = lathe({{0.5, -2.4}, {2.5, -1.9}, {2.5, 1.9}, {0.5, 2.4}}, 6, 1);
        // The lathe's axis (y) along the axle.
        const V3 ey = axle * side, ex = across, ez = cross(ex, ey);
        appendMesh(&stand, placed(barrel, ex, ey, ez, centre + axle * (reach * side)));
    }
    // The pedestal, y down: a collar under the yoke, a slender stem, a wide foot.
    const Mesh pedestal = lathe({{0.5, 4}, {3.4, 5}, {3.4, 8}, {2.3, 10}, {2.3, 22}, {3.5, 31}, {2.3, 38},
                                 {6, 43}, {14, 46}, {0.5, 49.99}}, 10, 2);
    appendMesh(&stand, pedestal);
    untiltForAngle64(&stand);
    return stand;
}

// flightPlainObject: the plain of the camera flight. Its origin stands 5 below the camera's zero;
// the flight keeps to |x| <= 15 and runs from 66 behind to 61 beyond the origin, so the
// valley floor is flat there and hills rise at its sides and ends.
Mesh plain() {
    Mesh m;
    const int columns = 32, rows = 32;
    const double x0 = -64, z0 = -80, cellX = 4, cellZ = 5;
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c) {
            const double x = x0 + c * cellX, z = z0 + r * cellZ;
            const double side = std::max(0.0, std::fabs(x) - 27);
            const double end = std::max(0.0, std::fabs(z) - 68);
            const double rough = fractalNoise(static_cast<float>(x / 14), static_cast<float>(z / 14), 3, 91);
            const double height = side * (0.35 + 0.6 * rough) + end * 0.9 + 0.8 * rough;
            addVertex(&m, {x, -height, z});
        }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int p00 = r * (columns + 1) + c, p10 = p00 + 1, p01 = p00 + columns + 1, p11 = p01 + 1;
            addFaceFacing(&m, p00, p10, p11, {0, -1, 0}, {0, 0, 255, 0, 255, 255});
            addFaceFacing(&m, p00, p11, p01, {0, -1, 0}, {0, 0, 255, 255, 0, 255});
        }
    smoothNormals(&m);
    untiltForAngle64(&m);
    return m;
}

// flightColonnadeObject: two rows of stone pillars along the valley, two gates across it.
Mesh colonnade() {
    Mesh m;
    for (int k = 0; k < 10; ++k) {
        const double z = -72 + 16 * k;
        for (double x : {-22.0, 22.0}) addBox(&m, {x - 2, -22, z - 2}, {x + 2, 1, z + 2});
    }
    for (double z : {-40.0, 24.0}) addBox(&m, {-24, -25.5, z - 2.5}, {24, -22, z + 2.5});
    untiltForAngle64(&m);
    return m;
}

// silhouetteObject: the silhouette, drawn flat in colour 0, that flies away spinning in one scene and
// comes back spinning in a later one: a boomerang. The scenes spin it in the plane of the
// screen, so its outline must read at every turn; it turns about its elbow, which also
// fills the view at the start. Eighteen points, for the budget of 47 vertices and faces.
Mesh boomerang() {
    // Two arms in a wide V, each bowed outwards and narrowing to a rounded tip; y down.
    const V3 along{0.82, -0.57, 0}, out{0.57, 0.82, 0};
    auto width = [](double t) { return 0.28 - 0.08 * t; };
    auto centre = [&](double t) { return along * (0.9 * t) + out * (0.06 * std::sin(pi * t)); };
    auto edge = [&](double t, double side) { return centre(t) + out * (side * width(t) / 2); };
    std::vector<V3> half = {edge(0.15, 1), edge(0.5, 1), edge(0.85, 1)};
    const V3 tip = centre(1);
    const double r = width(1) / 2;
    half.push_back(tip + (out * 0.7 + along * 0.7) * r);
    half.push_back(tip + along * r);
    half.push_back(tip + (out * -0.7 + along * 0.7) * r);
    half.push_back(edge(0.7, -1));
    half.push_back(edge(0.3, -1));
    std::vector<Point2> outline = {{0, 0.17}};
    for (const V3& p : half) outline.push_back({p.x, p.y});
    outline.push_back({0, -0.17});
    for (auto it = half.rbegin(); it != half.rend(); ++it) outline.push_back({-it->x, it->y});
    Mesh m = flatOutline(outline);
    untiltForAngle64(&m);
    return m;
}

// A flat band around a circle, as the rings of an armillary: `width` across, `thickness`
// deep, its outer face at `radius`, in the plane of the unit vectors `u` and `v`. Its
// normals are shared round the corners, so a mirror band shades smoothly along the ring.
Mesh bandRing(int segments, double radius, double width, double thickness, V3 u, V3 v) {
    Mesh m;
    const V3 axis = normalised(cross(u, v));
    for (int i = 0; i < segments; ++i) {
        const double t = 2 * pi * i / segments;
        const V3 out = u * std::cos(t) + v * std::sin(t);
        for (const auto& [r, w] : {std::pair{radius, 0.5}, std::pair{radius, -0.5}, std::pair{radius - thickness, -0.5},
                                   std::pair{radius - thickness, 0.5}})
            addVertex(&m, out * r + axis * (w * width));
    }
    for (int i = 0; i < segments; ++i) {
        const int j = (i + 1) % segments;
        const V3 centre = (u * std::cos(2 * pi * (i + 0.5) / segments) + v * std::sin(2 * pi * (i + 0.5) / segments)) *
                          (radius - thickness / 2);
        for (int k = 0; k < 4; ++k) {
            const int a = 4 * i + k, b = 4 * i + (k + 1) % 4, c = 4 * j + k, d = 4 * j + (k + 1) % 4;
            const V3 out = (m.positions[a] + m.positions[d]) * 0.5 - centre;
            addFaceFacing(&m, a, c, d, out);
            addFaceFacing(&m, a, d, b, out);
        }
    }
    smoothNormals(&m);
    return m;
}

// gimbalObject: a gimbal, seen turning about its upright axis: an upright outer band, an inner
// band tipped towards the horizontal, and a spiked core. At rest the outer band stands at
// an angle to the screen and the inner one shows as an open ellipse, so even the scene in
// which it does not turn sees it in depth; when it turns the bands swing from face-on to
// edge-on and back. Wide flat bands fill more of the object's round than thin tubes.
Mesh gimbal() {
    const double yaw = 0.9, tip = 1.15;
    const V3 across{std::cos(yaw), 0, std::sin(yaw)}, up{0, -1, 0}, deep{-std::sin(yaw), 0, std::cos(yaw)};
    Mesh m = bandRing(24, 1.0, 0.36, 0.07, across, up);
    const V3 tipped = up * std::cos(tip) + deep * std::sin(tip);
    appendMesh(&m, bandRing(22, 0.82, 0.3, 0.07, across, tipped));
    Mesh core = spikyOctahedron(1.0);
    fitRadius(&core, 0.64);
    appendMesh(&m, core);
    untiltForAngle64(&m);
    return m;
}

// gyroscopeRotorObject: the rotor the stand holds: a flywheel with a heavy rim, five spokes and a hub
// on a long axle, which lies along this object's x axis. The scene spins the object about
// that axis, so the wheel turns on its axle in the stand's bearings, and the spokes show
// the spin. The axle's tips, 1 from the centre, set the size; the wheel keeps within 0.54 so
// that it stays below the top of the screen.
Mesh rotor() {
    // Modelled about y, then laid along x.
    Mesh m = lathe({{0.01, -1.0}, {0.05, -0.98}, {0.05, -0.2}, {0.15, -0.16}, {0.15, 0.16}, {0.05, 0.2},
                    {0.05, 0.98}, {0.01, 1.0}}, 8, 1);
    TubeStyle rim;
    rim.segments = 18, rim.sides = 6, rim.radius = 0.08, rim.repeatsU = 3;
    // circlePath lies in x-y; the rim goes round the y axis, in x-z.
    appendMesh(&m, placed(tube(circlePath(18, 0.46), rim), {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {}));
    for (int k = 0; k < 5; ++k) {
        const double a = 2 * pi * k / 5;
        const V3 radial{std::cos(a), 0, std::sin(a)};
        const Mesh spoke = lathe({{0.03, 0.12}, {0.03, 0.4}}, 4, 1);
        const V3 ex{0, 1, 0}, ey = radial, ez = cross(ex, ey);
        appendMesh(&m, placed(spoke, ex, ey, ez, {}));
    }
    return placed(m, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {});
}

Mesh smoothTorus() {
    TubeStyle style;
    style.segments = 20, style.sides = 8, style.radius = 0.42;
    return tube(circlePath(20, 1.0), style);
}

// Start-up scales an object so that its farthest vertex lies at the size the scene gives
// it. A knot that should fill less than that keeps to `share` of it: a lone vertex, in no
// face, stands at distance 1 and sets the scale.
Mesh withinShare(Mesh m, double share) {
    fitRadius(&m, share);
    addVertex(&m, {0, 0, 1}, {0, 0, 1});
    return m;
}

// `count` points spaced evenly by length along a closed path given finely.
std::vector<V3> evenlySpaced(const std::vector<V3>& fine, int count) {
    const std::size_t n = fine.size();
    std::vector<double> at(n + 1, 0.0);
    for (std::size_t i = 0; i < n; ++i) at[i + 1] = at[i] + length(fine[(i + 1) % n] - fine[i]);
    std::vector<V3> out;
    std::size_t i = 0;
    for (int k = 0; k < count; ++k) {
        const double want = at[n] * k / count;
        while (at[i + 1] < want) ++i;
        const double f = (want - at[i]) / (at[i + 1] - at[i]);
        out.push_back(fine[i] + (fine[(i + 1) % n] - fine[i]) * f);
    }
    return out;
}

// openingKnotObject and tunnelKnotObject: torus knots in a round tube of six sides. Six sides and fewer, longer
// segments keep the outline round where five sides showed their corners, in the same room;
// the segments are of equal length, where equal steps of the knot's parameter would make
// those on its outer loops, which draw the outline, the longest.
Mesh roundKnot(int segments, int p, int q, double minor, double radius, double share) {
    TubeStyle style;
    style.segments = segments, style.sides = 6, style.radius = radius;
    const std::vector<V3> path = evenlySpaced(torusKnotPath(4096, p, q, 1.0, minor), segments);
    return withinShare(tube(path, style), share);
}

Mesh upright(Mesh m) {
    untiltForAngle64(&m);
    return m;
}

// slidingShipObject: the ship of the sliding scene, in a field of stars. The scene slides the object
// from x 50 to -40 at depth 50, where the screen is 62 units wide and 39 high, turning it
// about the upright a half turn every 256 ticks. The ship climbs, nose straight up, so the
// turn is its roll and the screen's height takes its length; its wings then sweep from
// broadside to edge-on and back, and it stays whole on screen while it is within about 20
// of the centre, more than half of the scene. Start-up sizes the object so that its
// farthest point lies 25 units out: the stars, on a sphere of that radius, set the size,
// and the ship's own farthest point is 0.74 of it, as large as it can be before its nose and
// flames touch the screen's top and bottom at the centre. The ship is a fighter (see
// sliding_ship.h), so that broadside it shows its swept wings, engines and canopy, and
// edge-on its canopy and fin. The stars face inwards, so only
// those behind the ship are drawn; they turn with it, and the roll reads as the stars
// wheeling past. Their normals stand upright, which the turn leaves alone: every star
// samples the one texel (128, 0), which the gold keeps near white.
Mesh slidingShip() {
    ShipParts parts = fighterShip();
    auto place = [&parts](auto turn) {
        for (Mesh* m : {&parts.gold, &parts.glass, &parts.flame}) {
            for (V3& p : m->positions) p = turn(p);
            for (V3& n : m->normals) n = normalised(turn(n));
            for (Face& f : m->faces) f.normal = normalised(turn(f.normal));
        }
    };
    // About the middle of its length and span, in the plane of its wings, so that it rolls
    // on its own axis.
    V3 low{1e9, 1e9, 1e9}, high{-1e9, -1e9, -1e9};
    for (const Mesh* m : {&parts.gold, &parts.glass, &parts.flame})
        for (const V3& p : m->positions) {
            low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
        }
    const V3 middle{(low.x + high.x) / 2, 0, (low.z + high.z) / 2};
    place([middle](V3 p) { return p - middle; });
    // Nose up; then turned about the upright so that it shows its wing as it comes in.
    place([](V3 p) { return V3{p.y, -p.x, p.z}; });
    const double phase = 30 * pi / 180;
    place([c = std::cos(phase), s = std::sin(phase)](V3 p) { return V3{p.x * c + p.z * s, p.y, -p.x * s + p.z * c}; });
    Mesh m = joinShipParts(std::move(parts));
    double farthest = 0;
    for (const V3& p : m.positions) farthest = std::max(farthest, length(p));
    const double radius = farthest / 0.74;
    // The object stands 2 above the eye: the ship 2 lower, on the middle of the screen.
    for (V3& p : m.positions) p.y += 2 * radius / 25.0;
    // Most stars are specks, a few are larger, as if nearer.
    for (int i = 0; i < 60; ++i) {
        const double near = hashUnit(i, 3, 161);
        const double starSize = (0.3 + 0.9 * near * near * near) * radius / 25.0;
        const double z = 2 * hashUnit(i, 1, 161) - 1, a = 2 * pi * hashUnit(i, 2, 161);
        const V3 d{std::sqrt(1 - z * z) * std::cos(a), std::sqrt(1 - z * z) * std::sin(a), z};
        const V3 side = normalised(cross(d, std::fabs(d.y) < 0.9 ? V3{0, 1, 0} : V3{1, 0, 0}));
        const V3 up = cross(d, side);
        const V3 centre = d * radius;
        const V3 upright{0, -1, 0};
        const int a0 = addVertex(&m, centre + side * starSize, upright);
        const int a1 = addVertex(&m, centre + up * starSize - side * (starSize * 0.5), upright);
        const int a2 = addVertex(&m, centre - up * starSize - side * (starSize * 0.5), upright);
        addFaceFacing(&m, a0, a1, a2, d * -1.0, {128, 0, 128, 0, 128, 0});
    }
    untiltForAngle64(&m);
    return m;
}

}  // namespace

// The maker of each slot, by name: a slot without its case does not compile (-Wswitch).
Mesh sceneObject(ObjectSlot slot) {
    switch (slot) {
    case ::gyroscopeStandObject: return gyroscopeStand();
    case ::gyroscopeRotorObject: return rotor();
    case ::tumblingStarObject: return spikyIcosahedron(0.9);
    case ::returningTorusObject: return smoothTorus();
    case ::panelBackdropObject: return backdropMesh();
    case ::textPanelObject: return lensMesh();
    case ::tunnelStarObject: return spikyOctahedron(1.2);
    case ::radialStarObject: return radialStar();
    // The first scene's knot stops about 58 units away with its centre 56 pixels below the
    // top of the screen, where the full size would reach 110 pixels; at 0.46 it clears the
    // top edge at every turn once it has arrived.
    case ::openingKnotObject: return roundKnot(34, 2, 3, 0.45, 0.28, 0.46);
    case ::flightPlainObject: return plain();
    case ::flightColonnadeObject: return colonnade();
    case ::silhouetteObject: return boomerang();
    case ::gimbalObject: return gimbal();
    // The tunnel's knot waits at depth 46, where the full size would reach 139 pixels from
    // the centre of the screen: at 0.64 it stays within the frame's height.
    case ::tunnelKnotObject: return roundKnot(48, 2, 5, 0.4, 0.17, 0.64);
    case ::tunnelBrilliantObject: return upright(brilliant());
    case ::risingBandObject: return twistedBand(64, 1.0, 0.55, 2);
    case ::slidingShipObject: return slidingShip();
    case ::objectSlotCount: break;
    }
    throw std::out_of_range("no object slot " + std::to_string(slot));
}

}  // namespace databuild
